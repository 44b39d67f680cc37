import { useMemo, useRef } from "react";
import type { Block } from "./blocks";
import type { Meeting } from "../store/types";
import {
  GRID_FOOTER_PX,
  HOUR_GUTTER_PX,
  MEETING_LANE_PX,
  blockBox,
  busyHours,
  gridFrame,
  gridHeight,
  hourMarks,
  meetingBox,
  nowLineY,
} from "./timelineGeometry";
import { meetingTooltip } from "./timelineTooltips";
import { toDateKey } from "../kit/format";
import { MEETING_COLOR } from "./AppIconTile";
import { TimelineBlock } from "./TimelineBlock";
import { ZoomControls, useTimelineZoom } from "./TimelineZoom";

export interface TimelineProps {
  blocks: Block[];
  /** The day's date key "YYYY-MM-DD" (local time). */
  date: string;
  /** The current time, epoch seconds: the now line is drawn on the day it falls in. */
  now: number;
  meetings?: Meeting[];
}

const NO_MEETINGS: Meeting[] = [];

/**
 * The day's blocks on a zoomable hour grid covering the busy hours, with the meetings
 * in a lane beside them and a line at the current time. Read-only. Must sit inside an
 * element marked data-timeline, which is the scroll container the zoom anchors in.
 */
export function Timeline({ blocks, date, now, meetings = NO_MEETINGS }: TimelineProps) {
  const gridRef = useRef<HTMLDivElement>(null);
  const zoom = useTimelineZoom(gridRef);
  const range = useMemo(() => busyHours(blocks), [blocks]);
  const frame = useMemo(() => gridFrame(date, range, zoom.zoom), [date, range, zoom.zoom]);
  const height = gridHeight(frame);
  const nowY = nowLineY(frame, date === toDateKey(new Date(now * 1000)), now);

  const placedBlocks = useMemo(
    () =>
      blocks.flatMap((block, i) => {
        const box = blockBox(frame, block);
        return box ? [{ block, box, key: `${block.start_ts}-${i}` }] : [];
      }),
    [blocks, frame],
  );

  return (
    <div className="px-3 pb-3">
      <ZoomControls zoom={zoom} />
      <div ref={gridRef} data-testid="timeline-grid" className="relative mt-2" style={{ height: height + GRID_FOOTER_PX }}>
        {hourMarks(range, zoom.zoom).map((mark) => (
          <div key={mark.label} className="absolute inset-x-0" style={{ top: mark.y }}>
            <span
              className="figure absolute -top-[7px] text-right text-[10.5px] leading-none text-ink-3"
              style={{ left: 0, width: HOUR_GUTTER_PX - 8 }}
            >
              {mark.label}
            </span>
            <div className="absolute right-0 h-px bg-line" style={{ left: HOUR_GUTTER_PX }} />
          </div>
        ))}
        {meetings.map((meeting, i) => {
          const box = meetingBox(frame, meeting);
          if (!box) return null;
          return (
            <div
              key={`${meeting.start_ts}-${i}`}
              data-testid="timeline-meeting"
              title={meetingTooltip(meeting)}
              className="absolute rounded-sm bg-[#c09af533] hover:bg-[#c09af566]"
              style={{
                top: box.top,
                height: box.height,
                left: HOUR_GUTTER_PX + 8,
                width: MEETING_LANE_PX - 4,
                border: `1px solid ${MEETING_COLOR}80`,
              }}
            />
          );
        })}
        {placedBlocks.map(({ block, box, key }) => (
          <TimelineBlock key={key} block={block} box={box} />
        ))}
        {nowY !== null && (
          <div
            data-testid="timeline-now"
            className="pointer-events-none absolute right-0 z-10 h-0.5 bg-accent"
            style={{ top: nowY - 1, left: HOUR_GUTTER_PX }}
          >
            <div className="absolute -left-[3.5px] -top-[2.5px] size-[7px] rounded-full bg-accent" />
          </div>
        )}
      </div>
    </div>
  );
}
