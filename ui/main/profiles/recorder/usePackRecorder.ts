import { create } from "zustand";
import { getDesktopAPI } from "../../../shell/desktopAPI";
import { isPlainObject } from "../../../storage/storedRecord";
import { useAudioSettings } from "../../../audio/settings/useAudioSettings";

/** Where the dialog is: closed, choosing the input, measuring the silence, typing, reviewing, saving. */
export type RecorderStep = "closed" | "input" | "silence" | "typing" | "review" | "saving";

export interface RecordingInput {
  name: string;
  description: string;
  monitor: boolean;
}

/** A key cut from the take: how many presses and releases it kept. */
export interface RecordedKey {
  code: string;
  presses: number;
  releases: number;
}

/** How long the room's silence is listened to before typing starts. */
export const SILENCE_MS = 2000;

export interface PackRecorderStore {
  step: RecorderStep;
  inputs: RecordingInput[];
  /** False when there is no sound server to record from. */
  available: boolean;
  source: string;
  /** The input's level for the meter, 0–1. */
  level: number;
  /** Keys (and mouse buttons) heard in this take. */
  heard: string[];
  /** "" for a take of every key, or the one key being taken again. */
  only: string;
  /** The keys cut so far, after "Done". */
  keys: RecordedKey[];
  message: string | null;
  open: () => Promise<void>;
  chooseInput: (source: string) => Promise<void>;
  /** Listens to the room's silence, then starts the take. */
  start: () => void;
  takeAgain: (code: string) => Promise<void>;
  hear: (code: string) => void;
  setLevel: (level: number) => void;
  done: () => Promise<void>;
  preview: (code: string) => void;
  save: (name: string, author: string) => Promise<void>;
  /** The saved pack was installed (or not): choose it and close, or say why. */
  saved: (outcome: { imported?: string; error?: string }) => void;
  cancel: () => void;
}

const parseInputs = (value: unknown): { available: boolean; inputs: RecordingInput[] } => {
  if (!isPlainObject(value) || !Array.isArray(value.inputs)) return { available: false, inputs: [] };
  const inputs = value.inputs
    .filter((i): i is Record<string, unknown> => isPlainObject(i) && typeof i.name === "string")
    .map((i) => ({
      name: String(i.name),
      description: typeof i.description === "string" ? i.description : String(i.name),
      monitor: i.monitor === true,
    }));
  return { available: value.available === true, inputs };
};

const parseKeys = (value: unknown): RecordedKey[] =>
  isPlainObject(value) && Array.isArray(value.keys)
    ? value.keys
        .filter((k): k is Record<string, unknown> => isPlainObject(k) && typeof k.code === "string")
        .map((k) => ({ code: String(k.code), presses: Number(k.presses) || 0, releases: Number(k.releases) || 0 }))
    : [];

const reason = (error: unknown) => (error instanceof Error ? error.message : String(error));

let silenceTimer: ReturnType<typeof setTimeout> | undefined;
const stopSilenceTimer = () => {
  clearTimeout(silenceTimer);
  silenceTimer = undefined;
};

const CLOSED = {
  step: "closed" as RecorderStep,
  inputs: [],
  available: true,
  source: "",
  level: 0,
  heard: [],
  only: "",
  keys: [],
  message: null,
};

/** "Record a Pack": the dialog's steps and what the host has heard and cut. */
export const usePackRecorder = create<PackRecorderStore>()((set, get) => ({
  ...CLOSED,
  open: async () => {
    const api = getDesktopAPI();
    if (!api || get().step !== "closed") return;
    set({ ...CLOSED, step: "input" });
    try {
      const { available, inputs } = parseInputs(await api.listRecordingInputs());
      set({ available, inputs });
      if (available) await get().chooseInput(inputs[0]?.name ?? "");
    } catch (error) {
      set({ available: false, message: reason(error) });
    }
  },
  chooseInput: async (source) => {
    set({ source, level: 0, message: null });
    const opened = await getDesktopAPI()?.openRecordingInput(source);
    if (opened !== true && get().step !== "closed") set({ message: "This input cannot be recorded from." });
  },
  start: () => {
    stopSilenceTimer();
    set({ step: "silence", heard: [], only: "", message: null });
    silenceTimer = setTimeout(() => {
      silenceTimer = undefined;
      void getDesktopAPI()
        ?.startPackTake("")
        .then(
          (started) =>
            get().step === "silence" &&
            set(started === true ? { step: "typing" } : { step: "input", message: "The recording did not start." }),
        );
    }, SILENCE_MS);
  },
  takeAgain: async (code) => {
    set({ only: code, heard: [], message: null });
    const started = await getDesktopAPI()?.startPackTake(code);
    set(started === true ? { step: "typing" } : { message: "The recording did not start." });
  },
  hear: (code) => {
    const { step, only, heard } = get();
    if (step !== "typing" || (only !== "" && code !== only) || heard.includes(code)) return;
    set({ heard: [...heard, code] });
  },
  setLevel: (level) => set({ level: Math.min(1, Math.max(0, level)) }),
  done: async () => {
    if (get().step !== "typing") return;
    try {
      const keys = parseKeys(await getDesktopAPI()?.finishPackTake());
      set({ step: "review", keys, level: 0, only: "" });
    } catch (error) {
      set({ step: "review", message: reason(error) });
    }
  },
  preview: (code) => {
    void getDesktopAPI()?.previewRecordedKey(code).catch(() => {});
  },
  save: async (name, author) => {
    set({ step: "saving", message: null });
    try {
      await getDesktopAPI()?.saveRecordedPack(name, author);
    } catch (error) {
      set({ step: "review", message: reason(error) });
    }
  },
  saved: ({ imported, error }) => {
    if (get().step !== "saving") return;
    if (imported) {
      useAudioSettings.getState().updateSettings({ activeProfile: imported });
      get().cancel();
    } else if (error) {
      set({ step: "review", message: error });
    }
  },
  cancel: () => {
    stopSilenceTimer();
    if (get().step !== "closed") getDesktopAPI()?.closePackRecorder();
    set({ ...CLOSED });
  },
}));
