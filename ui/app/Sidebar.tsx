import { formatClock } from "../kit/format";
import { PauseIcon, PlayIcon } from "../kit/icons";
import { NavTile } from "./NavTile";
import type { SidebarProps, ViewId } from "../kit/viewProps";
import type { TrackingStatus } from "../store/types";
import { DRAG_REGION } from "../kit/dragRegion";

export interface NavItem {
  key: ViewId;
  label: string;
}

export const NAV_ITEMS: readonly NavItem[] = [
  { key: "day", label: "Today" },
  { key: "projects", label: "Projects" },
  { key: "invoices", label: "Invoices" },
  { key: "settings", label: "Settings" },
];

/** Text of the recording status button (also its tooltip). */
export function statusText(live: boolean, status: TrackingStatus | null): string {
  if (!live) return "Demo mode — run the desktop app to capture your real day";
  if (status?.paused) return "Paused — click to resume";
  const capture = status && status.last_sample_ts > 0 ? ` · last capture ${formatClock(status.last_sample_ts)}` : "";
  return `Recording — click to pause ${capture}`;
}

function Tooltip({ text }: { text: string }) {
  return (
    <span
      role="tooltip"
      className="pointer-events-none invisible absolute top-1/2 left-full z-40 ml-2 -translate-y-1/2 whitespace-nowrap rounded-md border border-line-strong bg-card-2 px-2 py-1 text-[12px] text-ink opacity-0 shadow-lg transition-opacity delay-100 group-hover:visible group-hover:opacity-100"
    >
      {text}
    </span>
  );
}

function NavButton({ item, current, onNavigate }: { item: NavItem; current: boolean } & Pick<SidebarProps, "onNavigate">) {
  return (
    <button
      type="button"
      aria-label={item.label}
      aria-current={current ? "page" : undefined}
      onClick={() => onNavigate(item.key)}
      className={`group relative flex h-11 w-11 items-center justify-center rounded-xl transition ${
        current ? "bg-white/14" : "opacity-60 hover:bg-white/6 hover:opacity-100"
      }`}
    >
      <NavTile kind={item.key} />
      <Tooltip text={item.label} />
    </button>
  );
}

function StatusButton({ status, live, onTogglePaused }: Pick<SidebarProps, "status" | "live" | "onTogglePaused">) {
  const text = statusText(live, status);
  const paused = live && status?.paused === true;
  return (
    <button
      type="button"
      aria-label={text}
      disabled={!live}
      onClick={() => void onTogglePaused()}
      className="group relative mb-2 flex h-9 w-11 items-center justify-center rounded-xl disabled:cursor-default"
    >
      {live ? (
        <>
          {/* The pulse animates the dot's opacity, which would override a hover fade on the same element. */}
          <span data-testid="status-dot-fade" className="transition-opacity group-hover:opacity-0">
            <span
              data-testid="status-dot"
              className={`block h-1.5 w-1.5 rounded-full ${paused ? "bg-ink-3" : "rec-dot bg-vermilion"}`}
            />
          </span>
          <span className="absolute inset-0 flex items-center justify-center text-ink-2 opacity-0 transition-opacity group-hover:opacity-100">
            {paused ? <PlayIcon size={13} /> : <PauseIcon size={13} />}
          </span>
        </>
      ) : (
        <span data-testid="status-dot" className="h-1.5 w-1.5 rounded-full bg-accent" />
      )}
      <Tooltip text={text} />
    </button>
  );
}

/** The navigation rail: three items at the top, Settings and the status button at the bottom. */
export function Sidebar({ view, onNavigate, status, live, onTogglePaused }: SidebarProps) {
  const top = NAV_ITEMS.filter((i) => i.key !== "settings");
  const settings = NAV_ITEMS.find((i) => i.key === "settings")!;
  return (
    <div className="flex h-full w-[62px] shrink-0 flex-col bg-surface">
      <div {...DRAG_REGION} className="h-[54px] shrink-0 border-b border-line bg-paper" />
      <nav aria-label="Main" {...DRAG_REGION} className="flex flex-1 flex-col items-center gap-1 border-r border-line pt-2">
        {top.map((item) => (
          <NavButton key={item.key} item={item} current={item.key === view} onNavigate={onNavigate} />
        ))}
        <div className="flex-1" />
        <NavButton item={settings} current={view === "settings"} onNavigate={onNavigate} />
        <StatusButton status={status} live={live} onTogglePaused={onTogglePaused} />
      </nav>
    </div>
  );
}
