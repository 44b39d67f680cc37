/** The project colours, in picker order; the first is a new project's default. */
export const PROJECT_COLORS = [
  "#8b96ff",
  "#f58ab8",
  "#e0b458",
  "#30d158",
  "#c09af5",
  "#f2977a",
  "#7cc0f0",
  "#8fce9f",
] as const;

export const DEFAULT_PROJECT_COLOR = PROJECT_COLORS[0];
