/** Placeholder until the full panel lands; reads its stores itself, so it takes no props. */
export function SettingsPanel() {
  return <div className="h-full overflow-y-auto p-4">SETTINGS</div>;
}
