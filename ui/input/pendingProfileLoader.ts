// TEMPORARY stand-in for ../audio/loadProfileSounds (the profile loader is
// being written alongside); useBrimtone switches its import once that lands.
// Until then keys and mouse actions play the synthesized fallback tones.
export async function loadProfileSounds(_profileId: string): Promise<void> {}
