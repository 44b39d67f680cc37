import { tileColor, tileFontSize, tileLetter, tileRadius } from "./AppIconTile";

describe("letter tile", () => {
  it.each([
    ["Away", "#8fce9f", "A"], // (65 + 119 + 97 + 121) mod 7 = 3
    [null, "#8b96ff", "?"], // "?" is 63, 63 mod 7 = 0
    [undefined, "#8b96ff", "?"],
    ["", "#8b96ff", "·"],
    ["slack", "#f58ab8", "S"], // 526 mod 7 = 1
    ["élan", "#e0b458", "É"], // 233 + 108 + 97 + 110 = 548, mod 7 = 2
  ])("%j gives colour %s and letter %s", (name, color, letter) => {
    expect(tileColor(name)).toBe(color);
    expect(tileLetter(name)).toBe(letter);
  });

  it("sums one code unit per character, so an astral character counts its first unit only", () => {
    // U+1F600 is the pair D83D DE00; only 0xD83D (55357) counts: (55357 + 120) mod 7 = 2.
    expect(tileColor("\u{1F600}x")).toBe("#e0b458");
  });

  it.each([
    [24, 6, 11],
    [11, 4, 8],
    [15, 4, 8], // round(3.75) = 4, round(6.9) = 7 → 8
    [22, 6, 10], // round(5.5) = 6, round(10.12) = 10
  ])("size %s has radius %s and font size %s", (size, radius, font) => {
    expect(tileRadius(size)).toBe(radius);
    expect(tileFontSize(size)).toBe(font);
  });
});
