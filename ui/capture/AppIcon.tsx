import {
  DEFAULT_ICON_SIZE,
  MEETING_APP,
  MEETING_COLOR,
  meetingGlyphSize,
  tileColor,
  tileFontSize,
  tileLetter,
  tileRadius,
} from "./AppIconTile";
import { useAppIcon } from "./useAppIcon";

export interface AppIconProps {
  app?: string | null;
  /** Pixels; 24 when not given. */
  size?: number;
}

/** An application's own icon, a calendar glyph for meetings, or a coloured letter tile. */
export function AppIcon({ app, size = DEFAULT_ICON_SIZE }: AppIconProps) {
  if (app === MEETING_APP) return <MeetingTile size={size} />;
  return <ApplicationIcon app={app} size={size} />;
}

function ApplicationIcon({ app, size }: { app?: string | null; size: number }) {
  const url = useAppIcon(app);
  const radius = tileRadius(size);
  if (url) {
    return (
      <img
        src={url}
        alt=""
        width={size}
        height={size}
        className="shrink-0"
        style={{ width: size, height: size, borderRadius: radius }}
      />
    );
  }
  return (
    <span
      aria-hidden="true"
      data-testid="app-letter-tile"
      className="inline-flex shrink-0 items-center justify-center font-bold"
      style={{
        width: size,
        height: size,
        borderRadius: radius,
        background: tileColor(app),
        color: "rgb(0 0 0 / 0.7)",
        fontSize: tileFontSize(size),
        lineHeight: 1,
      }}
    >
      {tileLetter(app)}
    </span>
  );
}

function MeetingTile({ size }: { size: number }) {
  const glyph = meetingGlyphSize(size);
  return (
    <span
      aria-hidden="true"
      data-testid="app-meeting-tile"
      className="relative inline-flex shrink-0 items-center justify-center"
      style={{ width: size, height: size, borderRadius: tileRadius(size) }}
    >
      <span
        className="absolute inset-0"
        style={{ borderRadius: tileRadius(size), background: MEETING_COLOR, opacity: 0.25 }}
      />
      <svg
        width={glyph}
        height={glyph}
        viewBox="0 0 16 16"
        fill="none"
        stroke={MEETING_COLOR}
        strokeWidth={1.6}
        strokeLinecap="round"
        className="relative"
      >
        <rect x={2.5} y={3.5} width={11} height={10} rx={1.5} />
        <path d="M2.5 6.5h11M5.5 2v2.5M10.5 2v2.5" />
      </svg>
    </span>
  );
}
