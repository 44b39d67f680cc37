// A created invoice advances the next number in the store, in the same command: the
// root's settings then follow the store without writing the number once more.
import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { LocalStorageBackend } from "../store/localStorageBackend";

vi.mock("../invoices/invoicePdf", () => ({ buildInvoicePdf: vi.fn(async () => "UERG") }));

/** The shell's backend over memory, with every settings write counted. */
async function countingStore(settings: Record<string, string>) {
  const items = new Map<string, string>();
  const storage = { getItem: (k: string) => items.get(k) ?? null, setItem: (k: string, v: string) => void items.set(k, v) } as Storage;
  const b = new LocalStorageBackend(storage);
  Object.defineProperty(b, "live", { value: true });
  for (const [key, value] of Object.entries(settings)) await b.setSetting(key, value);
  const setSetting = vi.spyOn(b, "setSetting");
  vi.spyOn(b, "savePdf").mockImplementation(async (name) => `/home/u/${name}`);
  return { b, setSetting };
}

const flush = () =>
  act(async () => {
    for (let i = 0; i < 40; i++) await Promise.resolve();
  });

type Root = ReturnType<typeof import("./useAppRoot").useAppRoot>;

/**
 * The root's state (fresh modules, so its once-per-page start-up runs) with the
 * invoices view on the same store; gives the latest root.
 */
async function openInvoices(b: LocalStorageBackend): Promise<() => Root> {
  vi.resetModules();
  const { useAppRoot } = await import("./useAppRoot");
  const { InvoicesView } = await import("../invoices/InvoicesView");
  let latest: Root | null = null;
  function Harness() {
    const root = useAppRoot(b);
    latest = root;
    return <InvoicesView {...root.invoices} backend={b} />;
  }
  render(<Harness />);
  await flush();
  return () => latest!;
}

async function createByHand(client: string) {
  await userEvent.click(screen.getByRole("button", { name: "New invoice" }));
  await userEvent.type(screen.getByPlaceholderText("Client name"), client);
  await userEvent.click(screen.getByRole("button", { name: "Add line" }));
  await userEvent.type(screen.getByLabelText("Hourly rate"), "950");
  await userEvent.click(screen.getByRole("button", { name: /Create & save PDF/ }));
}

describe("the next invoice number after a create", () => {
  it.each([
    ["a counter set by the user", { invoice_next_number: "1007" }, 1007],
    ["no counter stored", {}, 1001],
  ])("with %s: the store advances it, the settings shown follow, and nothing writes it again", async (_case, stored, number) => {
    const { b, setSetting } = await countingStore({ onboarded: "1", ...stored });
    const root = await openInvoices(b);
    expect(root().settings.settings).toMatchObject(stored);
    await createByHand("Nobody");
    expect(await screen.findByText(`Invoice #${number} created`)).toBeInTheDocument();
    await flush();
    expect((await b.getSettings()).invoice_next_number).toBe(String(number + 1));
    expect(root().settings.settings.invoice_next_number).toBe(String(number + 1));
    expect(setSetting.mock.calls.filter(([key]) => key === "invoice_next_number")).toEqual([]);
  });

  it("reports the create alone when reading the settings back fails, and keeps the shown ones", async () => {
    const { b, setSetting } = await countingStore({ onboarded: "1", invoice_next_number: "1007", biz_name: "Fjord" });
    const root = await openInvoices(b);
    const read = vi.spyOn(b, "getSettings").mockRejectedValue("database is locked");
    await createByHand("Nobody");
    expect(await screen.findByText("Invoice #1007 created")).toBeInTheDocument();
    await flush();
    expect(read).toHaveBeenCalled();
    expect(root().toast).toEqual({ text: "Invoice 1007 created.", tone: "info" });
    expect(root().settings.settings).toMatchObject({ invoice_next_number: "1007", biz_name: "Fjord" });
    expect(setSetting).not.toHaveBeenCalled();
  });
});
