import { describe, expect, it } from "vitest";
import { onceEach } from "./onceEach";

describe("onceEach", () => {
  it("calls f once per key and gives back its result every time", () => {
    const calls: string[] = [];
    const lengthOf = onceEach((key) => {
      calls.push(key);
      return key.length;
    });
    expect(["ab", "c", "ab", "ab", "c", ""].map(lengthOf)).toEqual([2, 1, 2, 2, 1, 0]);
    expect(calls).toEqual(["ab", "c", ""]);
  });
});
