import { memo, type CSSProperties } from "react";
import type { Block } from "./blocks";
import type { Box } from "./timelineGeometry";
import { BLOCK_LEFT_PX, blockContentLayout } from "./timelineGeometry";
import { blockName, blockTooltip } from "./timelineTooltips";
import { formatDuration } from "../kit/format";
import { AppIcon } from "./AppIcon";

function stripe(color: string): CSSProperties {
  return { borderLeftWidth: 2.5, borderLeftStyle: "solid", borderLeftColor: color };
}
const PERSONAL_BACKGROUND = "#ffffff08";

function blockLook(block: Block): { className: string; style: CSSProperties; nameColor: string } {
  if (block.idle) {
    return { className: "hatch border border-line", style: {}, nameColor: "var(--color-ink-3)" };
  }
  if (block.personal) {
    return {
      className: "",
      style: { background: PERSONAL_BACKGROUND, ...stripe("var(--color-ink-3)"), opacity: 0.65 },
      nameColor: "var(--color-ink-3)",
    };
  }
  return {
    className: "",
    style: { background: block.category.muted, ...stripe(block.category.color) },
    nameColor: block.category.color,
  };
}

/** One block on the grid: its box, look by state and category, and as much text as fits. */
export const TimelineBlock = memo(function TimelineBlock({ block, box }: { block: Block; box: Box }) {
  const look = blockLook(block);
  const layout = blockContentLayout(box.height, block.titles.length > 0);
  return (
    <div
      data-testid="timeline-block"
      title={blockTooltip(block)}
      className={`absolute overflow-hidden rounded-md px-1.5 transition hover:brightness-125 ${look.className}`}
      style={{ top: box.top, height: box.height, left: BLOCK_LEFT_PX, right: 6, ...look.style }}
    >
      {layout.header && (
        <div className="flex min-w-0 items-center gap-1.5 text-[11px] leading-tight" style={{ paddingTop: layout.headerTop }}>
          {!block.idle && <AppIcon app={block.app} size={layout.iconSize} />}
          <span className="truncate font-bold" style={{ color: look.nameColor }}>
            {blockName(block)}
          </span>
          <span className="figure shrink-0 text-ink-3">{formatDuration(block.seconds)}</span>
        </div>
      )}
      {layout.titleLine && (
        <div className="truncate pt-0.5 text-[11px] leading-tight text-ink-2">{block.titles[0].title}</div>
      )}
    </div>
  );
});
