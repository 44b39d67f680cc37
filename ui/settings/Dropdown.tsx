import { useEffect, useId, useRef, useState, type KeyboardEvent } from "react";
import { CheckIcon, ChevronDownIcon } from "../kit/icons";

export interface DropdownOption {
  value: string;
  label: string;
}

export interface DropdownProps {
  value: string;
  options: readonly DropdownOption[];
  onChange: (value: string) => void;
  ariaLabel: string;
  className?: string;
  /** The button's id, for a label that points at it. */
  id?: string;
}

/** A select built as a listbox: the closed button shows the chosen label (or the raw value no option matches). */
export function Dropdown({ value, options, onChange, ariaLabel, className = "", id }: DropdownProps) {
  const [open, setOpen] = useState(false);
  const [highlight, setHighlight] = useState(0);
  const root = useRef<HTMLDivElement>(null);
  const listId = useId();
  const shown = options.find((o) => o.value === value)?.label ?? value;

  const openList = () => {
    setHighlight(Math.max(0, options.findIndex((o) => o.value === value)));
    setOpen(true);
  };
  const pick = (option: DropdownOption | undefined) => {
    setOpen(false);
    if (option && option.value !== value) onChange(option.value);
  };

  // While open, Escape anywhere and a press outside close it; neither goes further.
  useEffect(() => {
    if (!open) return;
    const onKey = (e: globalThis.KeyboardEvent) => {
      if (e.key !== "Escape") return;
      e.preventDefault();
      e.stopPropagation();
      setOpen(false);
    };
    const onPress = (e: MouseEvent) => {
      if (root.current?.contains(e.target as Node)) return;
      e.preventDefault();
      e.stopPropagation();
      setOpen(false);
    };
    document.addEventListener("keydown", onKey, true);
    document.addEventListener("mousedown", onPress, true);
    return () => {
      document.removeEventListener("keydown", onKey, true);
      document.removeEventListener("mousedown", onPress, true);
    };
  }, [open]);

  const onKeyDown = (e: KeyboardEvent) => {
    if (!open) {
      if (e.key === "Enter" || e.key === " " || e.key === "ArrowDown") {
        e.preventDefault();
        openList();
      }
      return;
    }
    if (e.key === "ArrowDown") {
      e.preventDefault();
      setHighlight((i) => Math.min(options.length - 1, i + 1));
    } else if (e.key === "ArrowUp") {
      e.preventDefault();
      setHighlight((i) => Math.max(0, i - 1));
    } else if (e.key === "Enter") {
      e.preventDefault();
      pick(options[highlight]);
    }
  };

  return (
    <div ref={root} className={`relative ${className}`} onKeyDown={onKeyDown}>
      <button
        id={id}
        type="button"
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-controls={open ? listId : undefined}
        aria-label={ariaLabel}
        onClick={() => (open ? setOpen(false) : openList())}
        className="flex w-full items-center justify-between gap-2 rounded-lg border border-line-strong bg-card-2 px-3 py-2 text-left text-[13px] text-ink"
      >
        <span className="truncate">{shown}</span>
        <ChevronDownIcon size={12} className={`shrink-0 text-ink-3 transition-transform ${open ? "rotate-180" : ""}`} />
      </button>
      {open && (
        <ul
          id={listId}
          role="listbox"
          aria-label={ariaLabel}
          className="absolute inset-x-0 top-full z-50 mt-1 max-h-64 overflow-y-scroll rounded-lg border border-line-strong bg-card-2 py-1 shadow-xl"
        >
          {options.map((o, i) => (
            <li
              key={o.value}
              role="option"
              aria-selected={o.value === value}
              data-highlighted={i === highlight ? "" : undefined}
              onMouseEnter={() => setHighlight(i)}
              onClick={() => pick(o)}
              className={`flex cursor-default items-center justify-between gap-2 px-3 py-1.5 text-[13px] ${i === highlight ? "bg-white/[0.08] text-ink" : "text-ink-2"}`}
            >
              <span>{o.label}</span>
              {o.value === value && <CheckIcon size={12} className="shrink-0 text-accent" />}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
