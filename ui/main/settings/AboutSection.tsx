import { useId } from "react";
import { Info } from "lucide-react";
import { SectionHeader } from "../../controls/SectionHeader";
import { GroupBox } from "../../controls/GroupBox";
import { Divider } from "../../controls/Divider";
import { RowText } from "../../controls/RowText";
import type { ProgramCredit } from "../../programCredits";
import "./about.css";

export const PROGRAM_LICENSE = "MIT licence. Copyright 2026 The Sonitap developers.";
export const LICENSE_TEXTS_NOTE = "The licence texts are installed in /usr/share/doc/sonitap/copyright.";

/** The copyright file's short names as users know them ("Expat" is the MIT licence). */
export function licenseName(shortName: string): string {
  return shortName.replaceAll("Expat", "MIT").replaceAll("OFL-1.1", "OFL 1.1");
}

/** The SETTINGS panel's last section: version, licence and the works the program embeds. */
export function AboutSection({ credits = __SONITAP_CREDITS__ }: { credits?: readonly ProgramCredit[] }) {
  const id = useId();
  return (
    <>
      <SectionHeader id={`${id}-header`} icon={Info} title="ABOUT" color="#ff00aa" />
      <GroupBox labelledBy={`${id}-header`}>
        <div className="ctl-row about-program">
          <div className="ctl-row-head">
            <RowText labelId={`${id}-name`} label="Sonitap" descriptionId={`${id}-license`} description={PROGRAM_LICENSE} />
            <span className="ctl-value about-version">v{__SONITAP_VERSION__}</span>
          </div>
        </div>
        <Divider />
        <div className="ctl-row">
          <RowText
            labelId={`${id}-credits`}
            label="Credits"
            descriptionId={`${id}-credits-note`}
            description={LICENSE_TEXTS_NOTE}
          />
          <ul className="about-credits" aria-labelledby={`${id}-credits`}>
            {credits.map((credit) => (
              <li key={credit.work} className="about-credit">
                <span className="about-credit-work">{credit.work}</span>
                <span className="about-credit-license">{licenseName(credit.license)}</span>
                <span className="about-credit-holders">{credit.holders.join(" · ")}</span>
              </li>
            ))}
          </ul>
        </div>
      </GroupBox>
    </>
  );
}
