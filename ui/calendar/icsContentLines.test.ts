import { describe, expect, it } from "vitest";
import { ContentLines, splitProperty } from "./icsContentLines";

const NAMES = ["DTSTART", "UID"];

/** Every line of a text as [name index, value, unfolded line]. */
function read(text: string): [number, string | null, string][] {
  const lines = new ContentLines(text);
  const out: [number, string | null, string][] = [];
  while (lines.next()) {
    const index = lines.nameIn(NAMES);
    out.push([index, lines.value(), lines.line()]);
  }
  return out;
}

describe("content lines", () => {
  it.each([
    ["CR LF", "UID:a\r\nDTSTART:20260304T100000Z\r\n", [[1, "a", "UID:a"], [0, "20260304T100000Z", "DTSTART:20260304T100000Z"]]],
    ["LF only, no final line break", "UID:a\nDTSTART:20260304T100000Z", [[1, "a", "UID:a"], [0, "20260304T100000Z", "DTSTART:20260304T100000Z"]]],
    ["a value folded with a space and with a tab", "UID:ab\r\n c\r\n\td\r\nX:1", [[1, "abcd", "UID:abcd"], [-1, "1", "X:1"]]],
    ["the name folded in two", "DTST\r\n ART:20260304T100000Z", [[0, "20260304T100000Z", "DTSTART:20260304T100000Z"]]],
    ["a fold right after the name", "DTSTART\r\n ;TZID=Europe/Oslo:20260304T100000", [[0, "20260304T100000", "DTSTART;TZID=Europe/Oslo:20260304T100000"]]],
    ["lower and mixed case names", "uid:a\r\nDtStart:x", [[1, "a", "uid:a"], [0, "x", "DtStart:x"]]],
    ["a name that only starts like one", "UIDX:a\r\nDTSTARTS:b\r\nUI:c", [[-1, "a", "UIDX:a"], [-1, "b", "DTSTARTS:b"], [-1, "c", "UI:c"]]],
    ["empty lines, a byte-order mark and leading blanks", "\uFEFF  UID:a\r\n\r\n\r\nUID:b\r\n", [[1, "a", "UID:a"], [1, "b", "UID:b"]]],
    ["a line with no name", "this has no name\r\nUID:a", [[-1, null, "this has no name"], [1, "a", "UID:a"]]],
    ["an empty value", "UID:", [[1, "", "UID:"]]],
  ])("%s", (_name, text, expected) => expect(read(text)).toEqual(expected));

  it.each([
    ["the value", "STATUS:CANCELLED", true],
    ["another case, blanks around it", "STATUS: cancelled \t", true],
    ["folded", "STATUS:CANCEL\r\n LED", true],
    ["after a parameter", "STATUS;X-A=1:Cancelled", true],
    ["a longer value", "STATUS:CANCELLED2", false],
    ["a shorter value", "STATUS:CANCEL", false],
    ["a value that only contains it", "STATUS:NOT-CANCELLED", false],
  ])("valueIs: %s", (_name, text, expected) => {
    expect(firstLineNamed(text, "STATUS").valueIs("CANCELLED")).toBe(expected);
  });
});

/** The reader on the text's first line, its name matched against name. */
function firstLineNamed(text: string, name: string): ContentLines {
  const lines = new ContentLines(text);
  lines.next();
  lines.nameIn([name]);
  return lines;
}

describe("a parameter read in place or the long way", () => {
  it.each([
    ["the only parameter", "DTSTART;VALUE=DATE:20260304", true],
    ["in lower case", "DTSTART;value=date:20260304", true],
    ["after another", "DTSTART;TZID=X;VALUE=DATE:20260304", true],
    ["after a quoted one holding ':' and ';'", 'DTSTART;X-A="p:q;r";VALUE=DATE:20260304', true],
    ["folded within its name", "DTSTART;VAL\r\n UE=DATE:20260304", true],
    ["another value that starts alike", "DTSTART;VALUE=DATE-TIME:20260304T100000", false],
    ["another parameter that ends alike", "DTSTART;X-VALUE=DATE:20260304", false],
    ["none", "DTSTART:20260304", false],
    ["only in the value", "DTSTART:VALUE=DATE", false],
  ])("%s", (_name, text, expected) => {
    const lines = firstLineNamed(text, "DTSTART");
    expect(lines.locateValue()).toBe(true);
    expect(lines.paramIs("VALUE", "DATE")).toBe(expected);
  });
});

describe("property parts", () => {
  it.each([
    ["no parameters", "DTSTART:20260304T100000Z", { params: new Map(), value: "20260304T100000Z" }],
    ["a value holding ':' and ';'", "DESCRIPTION:a: b; c", { params: new Map(), value: "a: b; c" }],
    [
      "parameter names in any case",
      "DTSTART;value=date;Tzid=X:20260304",
      { params: new Map([["VALUE", "date"], ["TZID", "X"]]), value: "20260304" },
    ],
    [
      "a quoted parameter holding ':' and ';'",
      'DTSTART;TZID="Custom: A;B";VALUE=DATE-TIME:20260304T100000',
      { params: new Map([["TZID", "Custom: A;B"], ["VALUE", "DATE-TIME"]]), value: "20260304T100000" },
    ],
    ["a quoted parameter last", 'ATTENDEE;CN="Doe; Kari":mailto:k@x', { params: new Map([["CN", "Doe; Kari"]]), value: "mailto:k@x" }],
    ["an empty parameter value", "DTSTART;TZID=:20260304T100000", { params: new Map([["TZID", ""]]), value: "20260304T100000" }],
  ])("%s", (_name, line, expected) => expect(splitProperty(line)).toEqual(expected));

  it.each([
    ["no ':'", "DTSTART;TZID=X"],
    ["a parameter without '='", "DTSTART;TZID:20260304T100000"],
    ["an unclosed quote", 'DTSTART;TZID="X:20260304T100000'],
    ["no name delimiter at all", "DTSTART"],
  ])("is refused with %s", (_name, line) => expect(splitProperty(line)).toBeNull());
});
