import { Check, Music } from "lucide-react";
import { ChoiceCard, ChoiceGroup } from "../../controls/ChoiceCard";
import { PanelBody } from "../../controls/PanelBody";
import { SectionHeader } from "../../controls/SectionHeader";
import { SOUND_PROFILES } from "../../audio/keySounds/soundProfiles";
import { useAudioSettings } from "../../audio/settings/useAudioSettings";
import { UserPackCard } from "./UserPackCard";
import { BrokenPackCard } from "./BrokenPackCard";
import { ImportPackControl } from "./ImportPackControl";
import { ImportingPackCard } from "./ImportingPackCard";
import { usePacks } from "../../audio/packs/usePacks";
import "./profiles.css";

/**
 * The "PROFILES" tab: one card per built-in sound profile, then the user's sound packs;
 * a click makes one active; packs that cannot be played show greyed with the reason. Below
 * them, the pack import.
 */
export function ProfilesPanel() {
  const activeProfile = useAudioSettings((state) => state.settings.activeProfile);
  const updateSettings = useAudioSettings((state) => state.updateSettings);
  const packs = usePacks((state) => state.packs);
  const broken = usePacks((state) => state.broken);
  const importing = usePacks((state) => state.importing);

  return (
    <PanelBody label="Sound profiles">
      <SectionHeader id="profiles-heading" icon={Music} title="SOUND PROFILES" color="#ff00aa" />
      <ChoiceGroup
        className="profile-grid"
        labelledBy="profiles-heading"
        hasChoice={SOUND_PROFILES.some((p) => p.id === activeProfile) || packs.some((p) => p.id === activeProfile)}
      >
        {SOUND_PROFILES.map((profile) => {
          const selected = profile.id === activeProfile;
          return (
            <ChoiceCard
              key={profile.id}
              kind="profile"
              selected={selected}
              data-profile={profile.id}
              onChoose={() => updateSettings({ activeProfile: profile.id })}
            >
              {selected && (
                <span className="profile-mark" aria-hidden="true">
                  <Check size={10} strokeWidth={3} />
                </span>
              )}
              <span className="profile-name">{profile.name}</span>
              <span className="profile-description">{profile.description}</span>
              <span className="profile-chips" aria-hidden="true">
                {Object.keys(profile.sounds).map((category) => (
                  <span key={category} className="profile-chip">
                    {category}
                  </span>
                ))}
              </span>
            </ChoiceCard>
          );
        })}
        {packs.map((pack) => (
          <UserPackCard
            key={pack.id}
            pack={pack}
            selected={pack.id === activeProfile}
            onChoose={() => updateSettings({ activeProfile: pack.id })}
          />
        ))}
        {broken.map((pack) => (
          <BrokenPackCard key={pack.id} pack={pack} />
        ))}
        {importing && <ImportingPackCard pack={importing} />}
      </ChoiceGroup>
      <ImportPackControl />
    </PanelBody>
  );
}
