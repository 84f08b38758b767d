// Injected into every page before its own scripts: the page's side of the host bridge,
// window.__SONITAP__ with invoke / listen / unlisten / emit, and the drag regions of the
// frameless windows.
(() => {
  "use strict";
  if (window.__SONITAP__ || !window.webkit || !window.webkit.messageHandlers) return;

  const handlers = window.webkit.messageHandlers;
  const invokeChannel = handlers.sonitapInvoke;
  const emitChannel = handlers.sonitapEmit;
  const dragChannel = handlers.sonitapDrag;

  const listeners = new Map(); // event name -> Map(listener id -> handler)
  let lastId = 0;

  // Records cross to the host as JSON text, and answers come back as JSON text, so that key
  // order survives the trip; anything thrown while sending becomes a rejection.
  const encode = (value, fallback) => {
    const text = value === undefined ? undefined : JSON.stringify(value);
    return text === undefined ? fallback : text;
  };
  const post = async (channel, message) => {
    const answer = await channel.postMessage(message);
    return typeof answer === "string" ? JSON.parse(answer) : null;
  };

  const api = {
    invoke(command, args) {
      return post(invokeChannel, { command: String(command), args: encode(args, "{}") });
    },
    listen(event, handler) {
      if (typeof handler !== "function") return Promise.reject(new TypeError("handler must be a function"));
      const name = String(event);
      const id = ++lastId;
      if (!listeners.has(name)) listeners.set(name, new Map());
      listeners.get(name).set(id, handler);
      return Promise.resolve(id);
    },
    unlisten(event, id) {
      const forEvent = listeners.get(String(event));
      if (!forEvent) return;
      forEvent.delete(id);
      if (forEvent.size === 0) listeners.delete(String(event));
    },
    async emit(event, payload) {
      await post(emitChannel, { event: String(event), payload: encode(payload, "null") });
    },
  };

  // Called by the host for every event; each handler runs even if an earlier one throws.
  const dispatch = (event, payload) => {
    const forEvent = listeners.get(event);
    if (!forEvent) return;
    for (const handler of [...forEvent.values()]) {
      try {
        handler(payload);
      } catch (error) {
        queueMicrotask(() => {
          throw error;
        });
      }
    }
  };

  // The host hands over every event since its last delivery in one call, oldest first.
  const dispatchBatch = (events) => {
    for (const [event, payload] of events) dispatch(event, payload);
  };

  const hidden = (value) => ({ value, enumerable: false, writable: false, configurable: false });
  Object.defineProperty(window, "__SONITAP__", hidden(Object.freeze(api)));
  Object.defineProperty(window, "__SONITAP_DISPATCH__", hidden(dispatch));
  Object.defineProperty(window, "__SONITAP_DISPATCH_BATCH__", hidden(dispatchBatch));

  // Drag regions. WebKitGTK does not know the app-region style, so its declarations are
  // read from the style sheets' own text: a rule whose declarations set app-region (with
  // or without the -webkit- prefix) to drag or no-drag marks the elements its selector
  // matches. A data-app-region attribute works too. The nearest marked element decides, so
  // buttons marked "no-drag" inside a "drag" title bar stay clickable. The host acts only
  // while it has itself seen the primary button go down on this window.
  const regionDeclaration = /(?:^|;)\s*(?:-webkit-)?app-region\s*:\s*(no-drag|drag)\b/i;
  const parseRules = (cssText) => {
    const rules = [];
    const text = cssText.replace(/\/\*[\s\S]*?\*\//g, "");
    for (const [, selector, body] of text.matchAll(/([^{}]+)\{([^{}]*)\}/g)) {
      const match = body.match(regionDeclaration);
      if (match && !selector.trim().startsWith("@")) rules.push({ selector: selector.trim(), region: match[1].toLowerCase() });
    }
    return rules;
  };
  const linkedRules = new Map(); // style sheet address -> rules, filled in the background
  const loadLinked = () => {
    for (const link of document.querySelectorAll('link[rel~="stylesheet"][href]')) {
      const href = link.href;
      if (linkedRules.has(href) || new URL(href).origin !== location.origin) continue;
      linkedRules.set(href, []);
      fetch(href)
        .then((response) => response.text())
        .then((text) => linkedRules.set(href, parseRules(text)))
        .catch(() => {});
    }
  };
  const currentRules = () => {
    const rules = [];
    for (const node of document.querySelectorAll('style, link[rel~="stylesheet"][href]')) {
      if (node.localName === "style") rules.push(...parseRules(node.textContent || ""));
      else rules.push(...(linkedRules.get(node.href) || []));
    }
    return rules;
  };
  const regionOf = (element, rules) => {
    for (let el = element; el && el.nodeType === Node.ELEMENT_NODE; el = el.parentElement) {
      const attribute = el.getAttribute("data-app-region");
      if (attribute === "drag" || attribute === "no-drag") return attribute;
      const inline = (el.getAttribute("style") || "").match(regionDeclaration);
      if (inline) return inline[1].toLowerCase();
      let region = null;
      for (const rule of rules) {
        try {
          if (el.matches(rule.selector)) region = rule.region; // later rules win, as in the cascade
        } catch {}
      }
      if (region) return region;
    }
    return "none";
  };
  // Style sheets linked later are fetched on the first press after they appear.
  document.addEventListener("DOMContentLoaded", loadLinked);
  window.addEventListener(
    "mousedown",
    (event) => {
      if (event.button !== 0 || !dragChannel) return;
      loadLinked();
      if (regionOf(event.target, currentRules()) !== "drag") return;
      event.preventDefault();
      // Every second click of a series is a double click, as a native title bar counts them.
      dragChannel.postMessage(event.detail >= 2 && event.detail % 2 === 0 ? "toggle-maximize" : "move");
    },
    true,
  );
})();
