import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { useModalLayer } from "../kit/ModalFrame";
import { CheckIcon, ChevronDownIcon } from "../kit/icons";
import type { InvoiceStatus } from "../store/types";
import { INVOICE_STATUSES, OVERDUE_CHIP, statusLook } from "./invoiceStatus";

export interface InvoiceStatusMenuProps {
  status: string;
  overdue?: boolean;
  onChange: (status: InvoiceStatus) => void;
}

/**
 * The status chip and its menu. While open, a press outside closes it and goes no
 * further, and Escape closes the menu alone, so the editor behind stays open.
 * Nothing done inside reaches the element around it (a list row).
 */
export function InvoiceStatusMenu({ status, overdue = false, onChange }: InvoiceStatusMenuProps) {
  const [open, setOpen] = useState(false);
  const boxRef = useRef<HTMLDivElement>(null);
  const look = statusLook(status);

  useEffect(() => {
    if (!open) return;
    const onPress = (e: MouseEvent) => {
      if (boxRef.current?.contains(e.target as Node)) return;
      e.stopPropagation();
      e.preventDefault();
      setOpen(false);
    };
    // Capture on the window runs before every other handler of the press.
    window.addEventListener("mousedown", onPress, true);
    return () => window.removeEventListener("mousedown", onPress, true);
  }, [open]);

  return (
    <div
      ref={boxRef}
      className="relative shrink-0"
      onClick={(e) => e.stopPropagation()}
      // Escape with the menu closed belongs to the editor behind.
      onKeyDown={(e) => e.key !== "Escape" && e.stopPropagation()}
    >
      <button
        type="button"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
        className={`btn-pop flex items-center gap-1 rounded-full px-2.5 py-1 text-[11.5px] font-medium ${overdue ? OVERDUE_CHIP : look.chip}`}
      >
        {overdue ? "Overdue" : look.label}
        <ChevronDownIcon size={11} />
      </button>
      {open && (
        <StatusMenuList
          status={status}
          onClose={() => setOpen(false)}
          onChoose={(key) => {
            setOpen(false);
            onChange(key);
          }}
        />
      )}
    </div>
  );
}

interface StatusMenuListProps {
  status: string;
  onClose: () => void;
  onChoose: (status: InvoiceStatus) => void;
}

/** The open menu: the newest modal layer, so Escape closes it alone and the focus goes back to the chip. */
function StatusMenuList({ status, onClose, onChoose }: StatusMenuListProps) {
  const menuRef = useRef<HTMLDivElement>(null);
  const currentRef = useRef<HTMLButtonElement>(null);
  useModalLayer(menuRef, onClose, currentRef);

  const moveFocus = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.key !== "ArrowDown" && e.key !== "ArrowUp") return;
    e.preventDefault();
    const items = [...(menuRef.current?.querySelectorAll<HTMLElement>('[role="menuitemradio"]') ?? [])];
    const at = items.indexOf(document.activeElement as HTMLElement);
    items[(at + (e.key === "ArrowDown" ? 1 : items.length - 1)) % items.length]?.focus();
  };

  return (
    <div
      ref={menuRef}
      role="menu"
      aria-label="Invoice status"
      onKeyDown={moveFocus}
      className="absolute right-0 top-full z-40 mt-1 w-[122px] rounded-xl border border-line-strong bg-card-2 p-1 shadow-2xl"
    >
      {INVOICE_STATUSES.map((s) => (
        <button
          key={s.key}
          ref={s.key === status ? currentRef : undefined}
          type="button"
          role="menuitemradio"
          aria-checked={s.key === status}
          onClick={() => onChoose(s.key)}
          className="flex w-full items-center gap-2 rounded-lg px-2 py-1.5 text-left text-[12.5px] text-ink hover:bg-white/[0.06] focus:bg-white/[0.06]"
        >
          <span aria-hidden="true" className="size-1.5 rounded-full" style={{ background: s.dot }} />
          {s.label}
          {s.key === status && <CheckIcon size={12} className="ml-auto text-ink-2" />}
        </button>
      ))}
    </div>
  );
}
