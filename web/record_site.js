// What the site and the page's address ask of the record: the settings in
// site.json (how lines are delivered, and what a class server adds: the
// visit's token, its candidate and station, the heartbeat address) and the
// parameters of the address, read strictly as UTF-8. Pure functions, shared
// with the unit tables under node.
"use strict";

(function (root) {
  const parts = root.dozovuRecordParts || (root.dozovuRecordParts = {});

  const RECORD_KEYS = ["post", "message", "once"];

  function refuse(words) {
    throw new Error(words);
  }

  // A JS string that is whole UTF-16 (no lone surrogate), so that it has a
  // UTF-8 form at all.
  function wellFormed(text) {
    return !/[\ud800-\udbff](?![\udc00-\udfff])|(?:^|[^\ud800-\udbff])[\udc00-\udfff]/.test(text);
  }

  // An http(s) address of the site's file, relative to `base`, with no user
  // or password in it (fetch refuses those, and a password has no place in
  // a file every candidate's browser reads).
  function address(value, base, name) {
    if (typeof value !== "string" || value === "") {
      refuse("V souboru site.json musi byt \"" + name + "\" adresa.");
    }
    let url;
    try {
      url = new URL(value, base);
    } catch (e) {
      refuse("Adresa \"" + name + "\" v souboru site.json neni platna.");
    }
    if (url.protocol !== "https:" && url.protocol !== "http:") {
      refuse("Adresa \"" + name + "\" v souboru site.json musi byt http nebo https.");
    }
    if (url.username !== "" || url.password !== "") {
      refuse("Adresa \"" + name + "\" v souboru site.json nesmi obsahovat jmeno ani heslo.");
    }
    return url;
  }

  // A text of the server's answer: a string of at most `max` UTF-16 units,
  // or null where `nullable`.
  function text(site, name, max, nullable) {
    const value = site[name];
    if (nullable && value === null) return null;
    if (typeof value !== "string" || !wellFormed(value) || value.length > max) {
      refuse("V souboru site.json musi byt \"" + name + "\" text" + (nullable ? " nebo null." : "."));
    }
    return value;
  }

  // What site.json asks for: {mode: "download"} (no file, or no "record"),
  // {mode: "post", url}, {mode: "message", origin}, each with `once`; and
  // from a class server `token` (added to the post and heartbeat addresses
  // as t=), `candidate` (the visit's, over the address's), `station`,
  // `stationFromAddress` and `alive` (the heartbeat address). A file that
  // makes no sense throws an Error whose message the page shows.
  function siteSettings(textOfFile, base) {
    const none = { mode: "download", once: false };
    if (textOfFile === null) return none;
    let site;
    try {
      site = JSON.parse(textOfFile);
    } catch (e) {
      refuse("Soubor site.json neni platny JSON.");
    }
    if (site === null || typeof site !== "object" || Array.isArray(site)) {
      refuse("Soubor site.json musi obsahovat objekt.");
    }
    const out = deliveryOf(site.record, base);
    if ("token" in site) {
      const token = text(site, "token", 512, false);
      // eslint-disable-next-line no-control-regex -- a token is printable ASCII, no blanks
      if (token === "" || /[\u0000-\u0020\u007f-\uffff]/.test(token)) {
        refuse("V souboru site.json musi byt \"token\" neprazdny text bez mezer.");
      }
      out.token = token;
    }
    if ("candidate" in site) out.candidate = text(site, "candidate", 256, true);
    if ("station" in site) out.station = text(site, "station", 256, true);
    if ("stationFromAddress" in site) {
      if (typeof site.stationFromAddress !== "boolean") {
        refuse("V souboru site.json musi byt \"stationFromAddress\" true nebo false.");
      }
      out.stationFromAddress = site.stationFromAddress;
    }
    if ("alive" in site) out.alive = withToken(address(site.alive, base, "alive").href, out.token);
    if (out.mode === "post") out.url = withToken(out.url, out.token);
    return out;
  }

  function deliveryOf(record, base) {
    if (record === undefined) return { mode: "download", once: false };
    if (record === null || typeof record !== "object" || Array.isArray(record)) {
      refuse("V souboru site.json musi byt \"record\" objekt.");
    }
    for (const key of Object.keys(record)) {
      if (!RECORD_KEYS.includes(key)) refuse("V souboru site.json je neznama volba \"" + key + "\".");
    }
    if ("once" in record && typeof record.once !== "boolean") {
      refuse("V souboru site.json musi byt \"once\" true nebo false.");
    }
    const once = record.once === true;
    if ("post" in record && "message" in record) {
      refuse("V souboru site.json muze byt jen jedno z \"post\" a \"message\".");
    }
    if ("post" in record) return { mode: "post", url: address(record.post, base, "post").href, once };
    if ("message" in record) {
      let origin;
      try {
        origin = new URL(record.message).origin;
      } catch (e) {
        origin = "null";
      }
      if (typeof record.message !== "string" || origin === "null" || origin !== record.message) {
        refuse("V souboru site.json musi byt \"message\" puvod stranky, napr. https://priklad.cz");
      }
      return { mode: "message", origin, once };
    }
    return { mode: "download", once };
  }

  // `url` with t=token in its query (as it is, without a token).
  function withToken(url, token) {
    if (token === undefined) return url;
    const u = new URL(url);
    u.searchParams.set("t", token);
    return u.href;
  }

  // The parameter `name` of an address's query ("?a=1&b=2"): null when it is
  // not there, undefined when its bytes are not UTF-8 (URLSearchParams would
  // put U+FFFD in their place, so that different ids would read the same).
  function queryParam(search, name) {
    const query = search.startsWith("?") ? search.slice(1) : search;
    for (const pair of query.split("&")) {
      if (pair === "") continue;
      const at = pair.indexOf("=");
      const key = decoded(at < 0 ? pair : pair.slice(0, at));
      if (key !== name) continue;
      return decoded(at < 0 ? "" : pair.slice(at + 1));
    }
    return null;
  }

  const strict = new TextDecoder("utf-8", { fatal: true, ignoreBOM: true });
  function decoded(part) {
    const bytes = [];
    const raw = part.replace(/\+/g, " ");
    for (let i = 0; i < raw.length; ++i) {
      const c = raw.charCodeAt(i);
      if (c === 0x25 && /^[0-9A-Fa-f]{2}$/.test(raw.slice(i + 1, i + 3))) {
        bytes.push(parseInt(raw.slice(i + 1, i + 3), 16));
        i += 2;
      } else if (c < 0x80) {
        bytes.push(c);
      } else {
        // A browser's address is percent-encoded; anything else, as UTF-8.
        const end = c >= 0xd800 && c <= 0xdbff ? i + 2 : i + 1;
        for (const b of new TextEncoder().encode(raw.slice(i, end))) bytes.push(b);
        i = end - 1;
      }
    }
    try {
      return strict.decode(new Uint8Array(bytes));
    } catch (e) {
      return undefined;
    }
  }

  const pure = { siteSettings, withToken, queryParam, wellFormed };
  Object.assign(parts, pure);
  if (typeof module !== "undefined" && module.exports) module.exports = pure;
})(typeof window !== "undefined" ? window : globalThis);
