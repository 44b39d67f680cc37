// @vitest-environment node
import { PDFDocument, StandardFonts, type PDFFont } from "pdf-lib";
import { beforeAll, describe, expect, it } from "vitest";
import { textWidth } from "./fontWidths";

let fonts: PDFFont[] = [];
beforeAll(async () => {
  const doc = await PDFDocument.create();
  fonts = await Promise.all([StandardFonts.Helvetica, StandardFonts.HelveticaBold].map((f) => doc.embedFont(f)));
});

describe("textWidth", () => {
  it.each([
    ["", 9.5],
    ["AVAWAYTo Wa yo", 12],
    ["L’Tv. P, F. r, y.", 8.5],
    ["1\u00a0250,00\u00a0kr", 9.5],
    ["Å betale «€» — “ok” ‰ ™ …", 15],
    ["Forside i Figma, komponenter og nettside for Nordlys. ".repeat(20), 7],
    ["\u00ad-\u00a0 ", 11.5],
  ])("gives pdf-lib's width, to the last bit, for %j at %f pt", (text, size) => {
    for (const font of fonts) expect(textWidth(font.name, text, size)).toBe(font.widthOfTextAtSize(text, size));
  });

  it("counts kerning between the two characters only", () => {
    const [regular] = fonts;
    const pair = textWidth(regular!.name, "AV", 1000);
    expect(pair).toBeLessThan(textWidth(regular!.name, "A", 1000) + textWidth(regular!.name, "V", 1000));
    expect(textWidth(regular!.name, "A V", 1000)).toBe(regular!.widthOfTextAtSize("A V", 1000));
  });

  it.each([["ő"], ["🚀"], ["a\tb"]])("rejects %j, which WinAnsi cannot encode", (text) => {
    expect(() => textWidth(StandardFonts.Helvetica, text, 10)).toThrow(/WinAnsi cannot encode/);
    expect(() => fonts[0]!.widthOfTextAtSize(text, 10)).toThrow();
  });
});
