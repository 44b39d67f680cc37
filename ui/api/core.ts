import { shellBridge } from "./bridge";

/**
 * Calls one command of the shell. Resolves with the command's result; rejects with
 * the plain error text (never an Error object), as the core or the shell wrote it.
 */
export async function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const bridge = shellBridge();
  if (!bridge) throw "the desktop shell is not available";
  const reply = await bridge.post({ cmd, args });
  if ("err" in reply) throw reply.err;
  return reply.ok as T;
}
