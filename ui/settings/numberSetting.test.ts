import { storedSettingText } from "./numberSetting";

describe("storedSettingText", () => {
  it.each([
    ["an emptied field", "", { min: 0 }, ""],
    ["a point first", ".5", { min: 0 }, "0.5"],
    ["a leading zero", "0900", { min: 0, whole: true }, "900"],
    ["a half day, rounded", "2.5", { min: 0, whole: true }, "3"],
    ["below the minimum", "0", { min: 1, whole: true }, "1"],
    ["an exponent not finished", "1e", { min: 0 }, null],
    ["a whole number past the safe range", "1e20", { min: 0, whole: true }, null],
    ["a number past every double", "1e400", { min: 0 }, null],
  ])("%s", (_case, typed, rule, stored) => {
    expect(storedSettingText(typed, rule)).toBe(stored);
  });
});
