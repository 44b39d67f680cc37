import { serviceMessage } from "./serviceMessage";

const withBody = (message: string, body: string) => Object.assign(new Error(message), { responseBody: body });

describe("serviceMessage", () => {
  it.each([
    ["a plain text", "database is locked", "database is locked"],
    ["an error", new Error("disk I/O error"), "disk I/O error"],
    ["a body with its own message", withBody("Bad Request", '{"type":"error","error":{"message":"max_tokens: too large"}}'), "max_tokens: too large"],
    ["a wrapper whose cause has the body", new Error("Gateway request failed", { cause: withBody("x", '{"error":{"message":"Model not allowed"}}') }), "Model not allowed"],
    ["retries of a call that never got an answer", Object.assign(new Error("Failed after 3 attempts. Last error: fetch failed"), { lastError: new Error("Cannot connect to API: fetch failed") }), "Cannot connect to API: fetch failed"],
    ["a body that is not JSON", withBody("Service Unavailable", "<html>503</html>"), "Service Unavailable"],
    ["a body with an empty message", withBody("Overloaded", '{"error":{"message":" "}}'), "Overloaded"],
  ])("reads %s", (_case, error, text) => {
    expect(serviceMessage(error)).toBe(text);
  });
});
