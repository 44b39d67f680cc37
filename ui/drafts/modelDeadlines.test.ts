// @vitest-environment node
// The bounds of one language-model call, on fake timers: a stream kept alive by
// pings alone ends at the overall bound, a silent one at the silence bound, and a
// stop ends it at once; each aborts the request itself.
import { draftWithAi, type AiDraftRequest } from "./aiDrafts";
import { DeadlineError } from "../kit/deadline";
import { MODEL_CALL_MS, MODEL_SILENCE_MS } from "./modelDeadlines";
import { endlessService, PING } from "../../tests/fakes/endlessStream";

const at = (h: number, m: number) => new Date(2026, 11, 14, h, m).getTime() / 1000;
const request: AiDraftRequest = {
  apiKey: "sk-ant-test",
  gatewayKey: "",
  model: "pelmor-ai",
  blocks: [{ start_ts: at(9, 0), end_ts: at(9, 40), seconds: 2400, app: "Code", idle: false, titles: [] }],
  projects: [],
  date: "2026-12-14",
  rounding: 6,
  onPartial: () => undefined,
};

/** The call's outcome so far: pending, or how it settled. */
function watch(promise: Promise<unknown>) {
  const state: { settled: boolean; error?: unknown } = { settled: false };
  promise.then(
    () => (state.settled = true),
    (error: unknown) => Object.assign(state, { settled: true, error }),
  );
  return state;
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const transport = (fetch: typeof globalThis.fetch) => ({ fetch, endpoints: { gateway: "https://g.test/v4/ai", anthropic: "https://a.test/v1" } });

describe("the bounds of a model call", () => {
  it("ends a stream of pings at the overall bound of 3 minutes, aborting its request", async () => {
    const service = endlessService();
    const call = watch(draftWithAi(request, transport(service.fetch)));
    await service.opened;
    for (let t = 10_000; t < MODEL_CALL_MS; t += 10_000) {
      await vi.advanceTimersByTimeAsync(10_000);
      service.push(PING);
    }
    await vi.advanceTimersByTimeAsync(9_000);
    expect(call.settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(call.error).toBeInstanceOf(DeadlineError);
    expect((call.error as Error).message).toBe("the AI service gave no answer within 3 minutes");
    expect(service.signals).toHaveLength(1);
    expect(service.signals[0]!.aborted).toBe(true);
  });

  it("ends a stream that goes silent after a minute without a byte, counted from the last one", async () => {
    const service = endlessService();
    const call = watch(draftWithAi(request, transport(service.fetch)));
    await service.opened;
    await vi.advanceTimersByTimeAsync(MODEL_SILENCE_MS - 1_000);
    service.push(PING);
    await vi.advanceTimersByTimeAsync(MODEL_SILENCE_MS - 1_000);
    expect(call.settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1_000);
    expect((call.error as Error).message).toBe("the AI service sent nothing for 60 seconds");
    expect(service.signals[0]!.aborted).toBe(true);
  });

  it("stops at once with the stop's own reason and leaves no bound running", async () => {
    const service = endlessService();
    const stop = new AbortController();
    const reason = new Error("stopped by the user");
    const call = watch(draftWithAi({ ...request, signal: stop.signal }, transport(service.fetch)));
    await service.opened;
    await vi.advanceTimersByTimeAsync(5_000);
    stop.abort(reason);
    await vi.advanceTimersByTimeAsync(0);
    expect(call.error).toBe(reason);
    expect(service.signals[0]!.aborted).toBe(true);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("sends nothing when stopped before it starts", async () => {
    const service = endlessService();
    const stop = new AbortController();
    stop.abort(new Error("stopped"));
    await expect(draftWithAi({ ...request, signal: stop.signal }, transport(service.fetch))).rejects.toThrow("stopped");
    expect(service.signals).toHaveLength(0);
  });
});
