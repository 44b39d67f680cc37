// Activity categories of blocks: what an application and its window title are about.

export interface Category {
  key: string;
  label: string;
  /** Strong colour: the block's stripe and name. */
  color: string;
  /** Faint background of the block. */
  muted: string;
}

export const CATEGORIES: readonly Category[] = [
  { key: "build", label: "Building", color: "#8b96ff", muted: "#8b96ff1e" },
  { key: "browse", label: "Research", color: "#e0b458", muted: "#e0b45819" },
  { key: "comms", label: "Messages", color: "#f2977a", muted: "#f2977a19" },
  { key: "meet", label: "Meetings", color: "#c09af5", muted: "#c09af51c" },
  { key: "design", label: "Design", color: "#f58ab8", muted: "#f58ab81a" },
  { key: "write", label: "Writing", color: "#7cc0f0", muted: "#7cc0f01a" },
  { key: "admin", label: "Admin", color: "#8fce9f", muted: "#8fce9f1a" },
  { key: "away", label: "Away", color: "#6e6e77", muted: "#ffffff08" },
  { key: "other", label: "Other", color: "#9a9aa2", muted: "#9a9aa218" },
];

function category(key: string): Category {
  const found = CATEGORIES.find((c) => c.key === key);
  if (!found) throw new Error(`unknown category ${key}`);
  return found;
}

export interface CategoryRule {
  /** Plain alternatives, matched case-insensitively as substrings. */
  alternatives: readonly string[];
  category: Category;
}

const rule = (alternatives: string[], key: string): CategoryRule => ({
  alternatives: alternatives.map((a) => a.toLowerCase()),
  category: category(key),
});

/** Tried first, against the window title. */
export const TITLE_CATEGORY_RULES: readonly CategoryRule[] = [
  rule(["meet.google", "zoom.us", "standup", "weekly sync", "1:1"], "meet"),
  rule(["gmail", "inbox", "outlook"], "comms"),
  rule(["tripletex", "fiken", "invoice", "faktura", "timesheet"], "admin"),
  rule(["github", "stack overflow", "mdn", "docs.", "localhost", "npm", "pypi.org"], "build"),
  rule(["figma"], "design"),
];

/** Tried second, against the application name. */
export const APP_CATEGORY_RULES: readonly CategoryRule[] = [
  rule(
    ["code", "cursor", "intellij", "webstorm", "pycharm", "xcode", "zed", "neovim", "vim", "sublime",
      "terminal", "iterm", "warp", "ghostty", "alacritty"],
    "build",
  ),
  rule(["zoom", "meet", "teams", "webex", "facetime", "around", "whereby"], "meet"),
  rule(["slack", "discord", "messages", "whatsapp", "telegram", "mail", "outlook", "superhuman", "spark"], "comms"),
  rule(["figma", "sketch", "photoshop", "illustrator", "affinity", "framer", "blender"], "design"),
  rule(["notion", "obsidian", "word", "pages", "docs", "bear", "ulysses", "craft", "drafts", "lazypad"], "write"),
  rule(["excel", "numbers", "sheets", "tripletex", "fiken", "quickbooks", "xero", "calendar", "fantastical"], "admin"),
  rule(["chrome", "safari", "firefox", "arc", "edge", "brave", "orion", "vivaldi"], "browse"),
];

// Plain loops and indexOf: this runs for every block, and in WebKit closures per
// call cost and includes() measured about twice as slow as indexOf().
function firstMatch(rules: readonly CategoryRule[], text: string): Category | undefined {
  const lower = text.toLowerCase();
  for (const r of rules) {
    for (const a of r.alternatives) if (lower.indexOf(a) !== -1) return r.category;
  }
  return undefined;
}

const AWAY = category("away");
const OTHER = category("other");

/** What the application rules make of an application: the first match, else other. */
export const appCategory = (app: string): Category => firstMatch(APP_CATEGORY_RULES, app) ?? OTHER;

/**
 * "Away" is away; else the first title rule, then the first application rule, else other.
 * ofApp stands in for appCategory, for a caller that looks each application up only once.
 */
export function categorize(app: string, title = "", ofApp: (app: string) => Category = appCategory): Category {
  if (app === "Away") return AWAY;
  return firstMatch(TITLE_CATEGORY_RULES, title) ?? ofApp(app);
}
