import type { CSSProperties } from "react";
import type { LucideIcon } from "lucide-react";
import { readableOnPanel } from "./readableText";
import "./controls.css";

interface SectionHeaderProps {
  icon: LucideIcon;
  title: string;
  /** Six-digit hex colour of the section. */
  color: string;
  id?: string;
}

/** Icon and title in the section's colour, trailed by a line fading out to the right. */
export function SectionHeader({ icon: Icon, title, color, id }: SectionHeaderProps) {
  const style = { "--section-color": readableOnPanel(color) } as CSSProperties;
  return (
    <h2 className="ctl-section-header" style={style} id={id}>
      <Icon size={14} aria-hidden="true" />
      <span className="ctl-section-title">{title}</span>
      <span
        className="ctl-section-line"
        aria-hidden="true"
        style={{ background: `linear-gradient(to right, ${color}44, transparent)` }}
      />
    </h2>
  );
}
