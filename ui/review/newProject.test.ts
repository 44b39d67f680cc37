import { newProjectFor, paletteIndex } from "./newProject";
import { makeEntry } from "../../tests/ui/support/review/testFixtures";

const PALETTE = ["c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7"];

describe("newProjectFor", () => {
  it.each([
    ["unassigned work of a client", { project: "Unassigned", client: "ACME" }, { name: "ACME", keywords: "acme" }],
    ["a named project", { project: "Portal", client: "ACME" }, { name: "Portal", keywords: "acme, portal" }],
    ["a project without client", { project: "Side Gig", client: "" }, { name: "Side Gig", keywords: "side gig" }],
    ["unassigned work without client", { project: "Unassigned", client: "" }, { name: "", keywords: "" }],
  ])("prefills %s", (_, entry, expected) => {
    expect(newProjectFor(makeEntry(entry), PALETTE)).toMatchObject({
      ...expected,
      id: null,
      client: entry.client,
      billable: true,
      min_minutes: 30,
      rate: 0,
    });
  });

  it("picks the colour by the name's character codes", () => {
    // A=65 C=67 M=77 E=69: 278 mod 8 = 6
    expect(newProjectFor(makeEntry({ project: "Unassigned", client: "ACME" }), PALETTE).color).toBe("c6");
  });
});

describe("paletteIndex", () => {
  it.each([
    ["", 120 % 8],
    ["x", 120 % 8],
    ["ab", (97 + 98) % 8],
    // one code point outside the BMP counts once, with its first UTF-16 unit (0xd83d)
    ["😀", 0xd83d % 8],
  ])("%j gives %i", (name, index) => {
    expect(paletteIndex(name, 8)).toBe(index);
  });
});
