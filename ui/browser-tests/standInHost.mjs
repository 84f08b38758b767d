// Page-side stand-in for the host bridge, installed with `context.addInitScript(installStandInHost)`
// before the page's own scripts. It records every command in window.__hostCalls, answers
// "get_hook_state" like a freshly started host, and delivers events to every page of the
// browser context (as the host's emit reaches both windows); tests inject host events into
// a page with window.__hostEmit(event, payload). Runs inside the page: keep it self-contained.
export function installStandInHost() {
  const listeners = new Map();
  let nextId = 1;
  const deliver = (event, payload) => {
    for (const handler of [...(listeners.get(event)?.values() ?? [])]) handler(payload);
  };
  const channel = new BroadcastChannel('stand-in-host');
  channel.onmessage = ({ data }) => deliver(data.event, data.payload);
  window.__hostCalls = [];
  window.__hostEmit = deliver;
  window.__SONITAP__ = {
    invoke(command, args) {
      window.__hostCalls.push({ command, args });
      if (command === 'get_hook_state') {
        return Promise.resolve({ hookRunning: true, nativeReady: false, eventsReceivedFromHook: 0, eventsSentToRenderer: 0 });
      }
      return Promise.resolve(null);
    },
    listen(event, handler) {
      const id = nextId++;
      if (!listeners.has(event)) listeners.set(event, new Map());
      listeners.get(event).set(id, handler);
      return Promise.resolve(id);
    },
    unlisten(event, id) {
      listeners.get(event)?.delete(id);
    },
    emit(event, payload) {
      deliver(event, payload);
      channel.postMessage({ event, payload });
      return Promise.resolve();
    },
  };
}
