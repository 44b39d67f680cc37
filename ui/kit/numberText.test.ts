import { isNumberSoFar, steppedText } from "./numberText";

describe("isNumberSoFar", () => {
  it.each([
    ["", true],
    ["-", true],
    [".", true],
    ["-.", true],
    ["12.", true],
    [".5", true],
    ["1e", true],
    ["1E-", true],
    ["1e+3", true],
    ["-0.5e-3", true],
    ["e3", false],
    [".e3", false],
    ["1e3.5", false],
    ["1.2.3", false],
    ["5-", false],
    ["--5", false],
    ["+5", false],
    ["1,5", false],
    ["1 200", false],
    ["12kr", false],
    ["Infinity", false],
  ])("%j: %s", (text, fits) => {
    expect(isNumberSoFar(text)).toBe(fits);
  });
});

describe("steppedText", () => {
  it.each([
    ["a number", "1200", 50, 1, undefined, undefined, "1250"],
    ["no number yet, from 0", "-", 5, 1, 0, undefined, "5"],
    ["below the minimum", "3", 5, -1, 0, undefined, "0"],
    ["past the maximum", "99.5", 1, 1, 0, 100, "100"],
    ["a step that floats", "0.1", 0.2, 1, undefined, undefined, "0.3"],
    ["an exponent", "1e3", 50, -1, undefined, undefined, "950"],
  ])("%s", (_case, text, step, direction, min, max, stepped) => {
    expect(steppedText(text, step, direction as 1 | -1, min, max)).toBe(stepped);
  });
});
