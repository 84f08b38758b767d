/**
 * An in-memory host bridge installed as `window.__SONITAP__`. It records the
 * commands sent, answers them from a table, and delivers host events and
 * page broadcasts to the registered listeners. Registrations can be held
 * back to test what happens before the host confirms them.
 * Whatever the bridge contract does not define (a command, its argument, an event, a payload
 * field) is refused with the reason, so the page's client cannot drift from the host.
 */
import { commandProblems, isBridgeEvent, payloadProblems } from "../shell/bridgeContract";

type Handler = (payload: unknown) => void;

export interface FakeBridge extends SonitapBridge {
  /** Commands in the order they were invoked. */
  readonly invocations: Array<{ command: string; args?: Record<string, unknown> }>;
  /** Events emitted by the page, in order. */
  readonly emitted: Array<{ event: string; payload?: unknown }>;
  /** Answers for commands: a value, or an Error to reject with. Default answer: null. */
  readonly answers: Map<string, unknown>;
  /** While true, listen() promises stay pending until releaseRegistrations(). */
  holdRegistrations: boolean;
  releaseRegistrations(): Promise<void>;
  /** Delivers an event from the host to every listener of it; the payload must fit the contract. */
  hostEmit(event: string, payload?: unknown): void;
  /** Delivers a payload the contract does not allow, to test the page's defences. */
  hostEmitMalformed(event: string, payload?: unknown): void;
  /** Number of live listeners for an event. */
  listenerCount(event: string): number;
  /** Commands invoked with the given name, arguments only. */
  calls(command: string): Array<Record<string, unknown> | undefined>;
  uninstall(): void;
}

function forgetPublishedClient() {
  delete window.desktopAPI;
  delete window.electronAPI;
}

export function installFakeBridge(): FakeBridge {
  forgetPublishedClient();
  const listeners = new Map<string, Map<number, Handler>>();
  const held: Array<() => void> = [];
  let nextId = 1;

  const deliver = (event: string, payload?: unknown) => {
    for (const handler of [...(listeners.get(event)?.values() ?? [])]) handler(payload);
  };

  const bridge: FakeBridge = {
    invocations: [],
    emitted: [],
    answers: new Map(),
    holdRegistrations: false,

    invoke(command, args) {
      const problems = commandProblems(command, args);
      if (problems.length > 0) throw new Error(`bridge contract: ${problems.join("; ")}`);
      bridge.invocations.push(args === undefined ? { command } : { command, args });
      const answer = bridge.answers.has(command) ? bridge.answers.get(command) : null;
      return answer instanceof Error ? Promise.reject(answer) : Promise.resolve(answer);
    },

    listen(event, handler) {
      if (!isBridgeEvent(event)) throw new Error(`bridge contract: "${event}" is not an event of the bridge`);
      const id = nextId++;
      const register = () => {
        if (!listeners.has(event)) listeners.set(event, new Map());
        listeners.get(event)!.set(id, handler);
      };
      if (!bridge.holdRegistrations) {
        register();
        return Promise.resolve(id);
      }
      // The host has not confirmed yet; it will register and then answer.
      return new Promise<number>((resolve) => {
        held.push(() => {
          register();
          resolve(id);
        });
      });
    },

    unlisten(event, id) {
      listeners.get(event)?.delete(id);
    },

    emit(event, payload) {
      const problems = payloadProblems(event, payload, "page");
      if (problems.length > 0) throw new Error(`bridge contract: ${problems.join("; ")}`);
      bridge.emitted.push(payload === undefined ? { event } : { event, payload });
      deliver(event, payload);
      return Promise.resolve();
    },

    async releaseRegistrations() {
      bridge.holdRegistrations = false;
      for (const complete of held.splice(0)) complete();
      // Let the page's continuations of the confirmed registrations run.
      for (let i = 0; i < 5; i++) await Promise.resolve();
    },

    hostEmit(event, payload) {
      const problems = payloadProblems(event, payload, "host");
      if (problems.length > 0) throw new Error(`bridge contract: ${problems.join("; ")}`);
      deliver(event, payload);
    },

    hostEmitMalformed: deliver,

    listenerCount(event) {
      return listeners.get(event)?.size ?? 0;
    },

    calls(command) {
      return bridge.invocations.filter((call) => call.command === command).map((call) => call.args);
    },

    uninstall() {
      delete window.__SONITAP__;
      forgetPublishedClient();
    },
  };

  window.__SONITAP__ = bridge;
  return bridge;
}
