// Which service and model a drafting run uses.

/** The application's default engine id. */
export const DEFAULT_ENGINE_ID = "pelmor-ai";
/** The gateway model behind the default engine. */
export const GATEWAY_DEFAULT_MODEL = "anthropic/claude-haiku-4.5";
/** The Anthropic model behind the default engine with a direct key. */
export const DIRECT_DEFAULT_MODEL = "claude-haiku-4-5";

/** The gateway's model id for an engine id; ids with a "/" pass unchanged. */
export function gatewayModelId(engineId: string): string {
  if (engineId === DEFAULT_ENGINE_ID) return GATEWAY_DEFAULT_MODEL;
  if (engineId.includes("/")) return engineId;
  return `anthropic/${engineId.replace("claude-haiku-4-5", "claude-haiku-4.5")}`;
}

/** The Anthropic Messages API model for an engine id. */
export function directModelId(engineId: string): string {
  return engineId === DEFAULT_ENGINE_ID ? DIRECT_DEFAULT_MODEL : engineId;
}

export type Engine =
  | { service: "gateway"; key: string; model: string }
  | { service: "anthropic"; key: string; model: string };

/** A non-empty gateway key wins over the Anthropic key. Both keys arrive trimmed. */
export function chooseEngine(gatewayKey: string, apiKey: string, engineId: string): Engine {
  if (gatewayKey !== "") return { service: "gateway", key: gatewayKey, model: gatewayModelId(engineId) };
  return { service: "anthropic", key: apiKey, model: directModelId(engineId) };
}
