// White stroke glyphs on the section tiles of the settings navigation.
import type { ReactNode } from "react";
import type { SectionKey } from "./options";

const PATHS: Record<SectionKey, ReactNode> = {
  ai: (
    <>
      <path d="M7 2.5l1.3 3.2 3.2 1.3-3.2 1.3L7 11.5 5.7 8.3 2.5 7l3.2-1.3z" />
      <path d="M12 10l.6 1.4 1.4.6-1.4.6L12 14l-.6-1.4L10 12l1.4-.6z" />
    </>
  ),
  general: (
    <>
      <circle cx="8" cy="8" r="2.2" />
      <path d="M8 1.8v2M8 12.2v2M1.8 8h2M12.2 8h2M3.6 3.6L5 5M11 11l1.4 1.4M3.6 12.4L5 11M11 5l1.4-1.4" />
    </>
  ),
  tracking: (
    <>
      <circle cx="8" cy="8" r="5.8" />
      <path d="M8 4.5V8l2.5 1.5" />
    </>
  ),
  privacy: <path d="M8 1.8l5 2v3.6c0 3.2-2.2 5.6-5 6.8-2.8-1.2-5-3.6-5-6.8V3.8z" />,
  calendar: (
    <>
      <rect x="2.5" y="3.5" width="11" height="10" rx="1.5" />
      <path d="M2.5 6.5h11M5.5 2v3M10.5 2v3" />
    </>
  ),
  invoicing: <path d="M4 1.8h8v12.4l-2-1.2-2 1.2-2-1.2-2 1.2zM6 5.5h4M6 8h4M6 10.5h2.5" />,
  data: (
    <>
      <ellipse cx="8" cy="4" rx="5" ry="2" />
      <path d="M3 4v8c0 1.1 2.2 2 5 2s5-.9 5-2V4M3 8c0 1.1 2.2 2 5 2s5-.9 5-2" />
    </>
  ),
};

export function SectionGlyph({ section, size = 14 }: { section: SectionKey; size?: number }) {
  return (
    <svg
      aria-hidden="true"
      width={size}
      height={size}
      viewBox="0 0 16 16"
      fill="none"
      stroke="white"
      strokeWidth={1.4}
      strokeLinecap="round"
      strokeLinejoin="round"
    >
      {PATHS[section]}
    </svg>
  );
}

/** The glyph on its 22 px gradient tile. */
export function SectionTile({ section, gradient }: { section: SectionKey; gradient: [string, string] }) {
  return (
    <span
      aria-hidden="true"
      className="flex h-[22px] w-[22px] shrink-0 items-center justify-center rounded-md"
      style={{ backgroundImage: `linear-gradient(to bottom, ${gradient[0]}, ${gradient[1]})` }}
    >
      <SectionGlyph section={section} />
    </span>
  );
}
