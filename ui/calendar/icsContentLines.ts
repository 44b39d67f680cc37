// The content lines of an iCalendar text, read in place: a line is a range of the
// text (its folds included), and its name, parameters and value are found within
// that range. Only a folded line or a quoted parameter is copied out to be read,
// so that a feed's many lines cost a search for their end and few strings.
//
//   "DESCRIPTION:a long\r\n  text\r\nDTSTART:..."  →  line 1 = "DESCRIPTION:a long text" (when asked)

const LF = 10;
const CR = 13;
const TAB = 9;
const SPACE = 32;
const QUOTE = 34;
const COLON = 58;
const SEMICOLON = 59;
const EQUALS = 61;
const BOM = 0xfeff;
const FOLD = /\r?\n[ \t]/g;

/** A property line split into its parts: parameter names in upper case, values as written. */
export interface PropertyParts {
  params: Map<string, string>;
  value: string;
}

/** Reads the lines of a text one after another; empty lines are passed over. */
export class ContentLines {
  /** The current line: offset of its first character, and of the end of its last fold (before the line break). */
  start = 0;
  end = 0;
  /**
   * The value that locateValue() found: source.slice(valueFrom, valueTo). The
   * source is the text itself, or the value copied out of a line read the long way.
   */
  source = "";
  valueFrom = 0;
  valueTo = 0;
  private folded = false;
  private at = 0;
  /** Where the current line's name ends in the text (set by nameIn()); -1 when it was folded. */
  private nameEnd = -1;
  /** The parameters of a line read the long way by locateValue(), else null. */
  private split: PropertyParts | null = null;

  constructor(readonly text: string) {
    // A byte-order mark and leading blanks are not part of the first line.
    if (text.charCodeAt(0) === BOM) this.at = 1;
    while (isBlank(text.charCodeAt(this.at))) this.at++;
  }

  /** Moves to the next line; false at the end of the text. */
  next(): boolean {
    const text = this.text;
    while (this.at < text.length) {
      const start = this.at;
      let folded = false;
      let end: number;
      // A physical line that starts with a space or a tab continues the one before.
      for (;;) {
        let lf = text.indexOf("\n", this.at);
        if (lf < 0) lf = text.length;
        end = lf > this.at && text.charCodeAt(lf - 1) === CR ? lf - 1 : lf;
        this.at = lf + 1;
        if (!isBlank(text.charCodeAt(this.at))) break;
        folded = true;
      }
      if (end > start) {
        this.start = start;
        this.end = end;
        this.folded = folded;
        this.nameEnd = -1;
        return true;
      }
    }
    return false;
  }

  /** The current line, unfolded. */
  line(): string {
    const raw = this.text.slice(this.start, this.end);
    return this.folded ? raw.replace(FOLD, "") : raw;
  }

  /**
   * Index in `names` (upper case) of the current line's property name, read
   * case-insensitively; -1 for any other name. The name is all before the
   * line's first ':' or ';' (the whole line without either).
   */
  nameIn(names: readonly string[]): number {
    const { text, end } = this;
    let i = this.start;
    for (; i < end; i++) {
      const c = text.charCodeAt(i);
      if (c === COLON || c === SEMICOLON || c === LF) break;
    }
    // A name folded in two is rare: only then is the line unfolded to read it.
    if (i < end && text.charCodeAt(i) === LF) return names.indexOf(nameOf(this.line()));
    this.nameEnd = i;
    // Compared in place: most lines are none of the names, and cost no string.
    const length = i - this.start;
    for (let k = 0; k < names.length; k++) if (names[k]!.length === length && isAt(text, this.start, names[k]!)) return k;
    return -1;
  }

  /**
   * Finds the current line's value (after nameIn()): all after the first ':'
   * outside quotes. False when the line is not a well-formed property; a line
   * read in place (unfolded, no quotes) is not checked further, since only the
   * parser's reading of its event decides whether that event is readable.
   */
  locateValue(): boolean {
    this.split = null;
    const { text, end } = this;
    if (!this.folded && this.nameEnd >= 0) {
      // Unquoted parameters hold no ':', so the first one ends them.
      let i = this.nameEnd;
      while (i < end && text.charCodeAt(i) !== COLON && text.charCodeAt(i) !== QUOTE) i++;
      if (i < end && text.charCodeAt(i) === COLON) {
        this.source = text;
        this.valueFrom = i + 1;
        this.valueTo = end;
        return true;
      }
    }
    this.split = splitProperty(this.line());
    if (!this.split) return false;
    this.source = this.split.value;
    this.valueFrom = 0;
    this.valueTo = this.source.length;
    return true;
  }

  /** The current line's value, or null when it is not a well-formed property. */
  value(): string | null {
    return this.locateValue() ? this.source.slice(this.valueFrom, this.valueTo) : null;
  }

  /** Whether the current line's value is `word` (upper case), in any case and with blanks around it. */
  valueIs(word: string): boolean {
    if (!this.locateValue()) return false;
    const source = this.source;
    let from = this.valueFrom;
    let to = this.valueTo;
    while (from < to && isBlank(source.charCodeAt(from))) from++;
    while (to > from && isBlank(source.charCodeAt(to - 1))) to--;
    return to - from === word.length && isAt(source, from, word);
  }

  /** Whether the line that locateValue() read has parameter `name` (upper case) equal to `word` (upper case), in any case. */
  paramIs(name: string, word: string): boolean {
    if (this.split) return this.split.params.get(name)?.toUpperCase() === word;
    if (this.source !== this.text) return false;
    // In place: the parameters lie between the name and the value, unquoted.
    const text = this.text;
    const stop = this.valueFrom - 1;
    for (let i = this.nameEnd; i < stop; ) {
      let next = i + 1;
      while (next < stop && text.charCodeAt(next) !== SEMICOLON) next++;
      const eq = i + 1 + name.length;
      if (eq < next && text.charCodeAt(eq) === EQUALS && isAt(text, i + 1, name)) {
        return next - eq - 1 === word.length && isAt(text, eq + 1, word);
      }
      i = next;
    }
    return false;
  }
}

const isBlank = (c: number) => c === SPACE || c === TAB;

/** Whether `source` at `at` is `word` (upper case), in any case. */
function isAt(source: string, at: number, word: string): boolean {
  for (let j = 0; j < word.length; j++) {
    const c = source.charCodeAt(at + j);
    // ASCII letters only are folded: other characters must match as they are.
    if (c !== word.charCodeAt(j) && !(c >= 97 && c <= 122 && c - 32 === word.charCodeAt(j))) return false;
  }
  return true;
}

function nameOf(line: string): string {
  const colon = line.indexOf(":");
  const semicolon = line.indexOf(";");
  const end = Math.min(colon < 0 ? line.length : colon, semicolon < 0 ? line.length : semicolon);
  return line.slice(0, end).toUpperCase();
}

/**
 * Splits "NAME;P1=a;P2="x:y;z":value" into its parameters and value. A quoted
 * parameter value may hold ':' and ';'; the value is all after the first ':'
 * outside quotes. Null for a parameter without '=', an unclosed quote or no ':'.
 */
export function splitProperty(line: string): PropertyParts | null {
  const params = new Map<string, string>();
  let i = 0;
  while (i < line.length && line.charCodeAt(i) !== COLON && line.charCodeAt(i) !== SEMICOLON) i++;
  while (line.charCodeAt(i) === SEMICOLON) {
    const eq = line.indexOf("=", i + 1);
    if (eq < 0) return null;
    const name = line.slice(i + 1, eq).toUpperCase();
    let value: string;
    if (line.charCodeAt(eq + 1) === QUOTE) {
      const close = line.indexOf('"', eq + 2);
      if (close < 0) return null;
      value = line.slice(eq + 2, close);
      i = close + 1;
      // Anything after the closing quote up to the next delimiter is not part of the value.
      while (i < line.length && line.charCodeAt(i) !== COLON && line.charCodeAt(i) !== SEMICOLON) i++;
    } else {
      i = eq + 1;
      while (i < line.length && line.charCodeAt(i) !== COLON && line.charCodeAt(i) !== SEMICOLON) i++;
      value = line.slice(eq + 1, i);
    }
    if (!params.has(name)) params.set(name, value);
  }
  if (line.charCodeAt(i) !== COLON) return null;
  return { params, value: line.slice(i + 1) };
}
