import { chacha20poly1305 } from "@noble/ciphers/chacha.js";
import { x25519 } from "@noble/curves/ed25519.js";
import { hkdf } from "@noble/hashes/hkdf.js";
import { sha256 } from "@noble/hashes/sha2.js";
import { bytesToHex, hexToBytes } from "@noble/hashes/utils.js";
import { describe, expect, it } from "vitest";
import { BAD_SEALING_KEY, bytesToBase64, profileHashes, sealedProfilesBody, sealForMachine } from "./sealForMachine";

describe("x25519 (RFC 7748)", () => {
  it.each([
    [
      "a546e36bf0527c9d3b16154b82465edd62144c0ac1fc5a18506a2244ba449ac4",
      "e6db6867583030db3594c1a424b15f7c726624ec26b3353b10a903a6d0ab1c4c",
      "c3da55379de9c6908e94ea4df28d084f32eccf03491c71f754b4075577a28552",
    ],
    [
      "4b66e9d4d1b4673c5ad22691957d6af5c11b6421e0ea01d42ca4169e7918ba0d",
      "e5210f12786811d3f4b7959d0538ae2c31dbe7106fc03c3efc4cd549c715a493",
      "95cbde9476e8907d7aade45cb4b873f88b595a68799fa152e6f8f7647aac7957",
    ],
  ])("scalar %s", (scalar, u, out) => {
    expect(bytesToHex(x25519.getSharedSecret(hexToBytes(scalar), hexToBytes(u)))).toBe(out);
  });

  it("agrees on the shared secret of the section 6.1 key pairs", () => {
    const alice = hexToBytes("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
    const bob = hexToBytes("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
    expect(bytesToHex(x25519.getPublicKey(alice))).toBe("8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
    expect(bytesToHex(x25519.getPublicKey(bob))).toBe("de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
    const shared = "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742";
    expect(bytesToHex(x25519.getSharedSecret(alice, x25519.getPublicKey(bob)))).toBe(shared);
    expect(bytesToHex(x25519.getSharedSecret(bob, x25519.getPublicKey(alice)))).toBe(shared);
  });
});

describe("HKDF-SHA-256 (RFC 5869)", () => {
  const range = (from: number, to: number) => bytesToHex(Uint8Array.from({ length: to - from + 1 }, (_, i) => from + i));
  it.each([
    {
      name: "test case 1",
      ikm: "0b".repeat(22),
      salt: range(0x00, 0x0c),
      info: range(0xf0, 0xf9),
      length: 42,
      okm: "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865",
    },
    {
      name: "test case 2",
      ikm: range(0x00, 0x4f),
      salt: range(0x60, 0xaf),
      info: range(0xb0, 0xff),
      length: 82,
      okm:
        "b11e398dc80327a1c8e7f78c596a49344f012eda2d4efad8a050cc4c19afa97c59045a99cac7827271cb41c65e590e09" +
        "da3275600c2f09b8367793a9aca3db71cc30c58179ec3e87c14c01d5c1f3434f1d87",
    },
    {
      name: "test case 3 (no salt, no info)",
      ikm: "0b".repeat(22),
      salt: "",
      info: "",
      length: 42,
      okm: "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8",
    },
  ])("$name", ({ ikm, salt, info, length, okm }) => {
    const saltBytes = salt ? hexToBytes(salt) : undefined;
    expect(bytesToHex(hkdf(sha256, hexToBytes(ikm), saltBytes, hexToBytes(info), length))).toBe(okm);
  });
});

describe("ChaCha20-Poly1305 (RFC 8439 2.8.2)", () => {
  it("encrypts the sunscreen text to the published ciphertext and tag", () => {
    const key = hexToBytes("808182838485868788898a8b8c8d8e8f909192939495969798999a9b9c9d9e9f");
    const nonce = hexToBytes("070000004041424344454647");
    const aad = hexToBytes("50515253c0c1c2c3c4c5c6c7");
    const plaintext = new TextEncoder().encode(
      "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the future, sunscreen would be it.",
    );
    const sealed = bytesToHex(chacha20poly1305(key, nonce, aad).encrypt(plaintext));
    expect(sealed.slice(0, 64)).toBe("d31a8d34648e60db7b86afbc53ef7ec2a4aded51296e08fea9e2b5a736ee62d6");
    expect(sealed.slice(-32)).toBe("1ae10b594f09e26a7e902ecbd0600691");
    expect(sealed.length).toBe((plaintext.length + 16) * 2);
  });
});

// Node's own crypto opens what the page sealed, so the two sides share no code.
interface NodeKey {
  export(options: { format: "jwk" }): { x?: string };
}
interface NodeCrypto {
  generateKeyPairSync(type: "x25519"): { publicKey: NodeKey; privateKey: NodeKey };
  createPublicKey(key: { key: { kty: string; crv: string; x: string }; format: "jwk" }): NodeKey;
  diffieHellman(options: { privateKey: NodeKey; publicKey: NodeKey }): Uint8Array;
  hkdfSync(digest: string, ikm: Uint8Array, salt: Uint8Array, info: Uint8Array, length: number): ArrayBuffer;
  createDecipheriv(
    algorithm: string,
    key: Uint8Array,
    nonce: Uint8Array,
    options: { authTagLength: number },
  ): { setAuthTag(tag: Uint8Array): void; update(data: Uint8Array): Uint8Array; final(): Uint8Array };
}

const NODE_CRYPTO = "node:crypto";
const nodeCrypto = async () => (await import(/* @vite-ignore */ NODE_CRYPTO)) as NodeCrypto;
const fromBase64url = (text: string) => Uint8Array.from(atob(text.replace(/-/g, "+").replace(/_/g, "/")), (c) => c.charCodeAt(0));
const toBase64url = (bytes: Uint8Array) => bytesToBase64(bytes).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");

async function openWithNode(crypto: NodeCrypto, machine: { publicKey: NodeKey; privateKey: NodeKey }, sealedB64: string): Promise<unknown> {
  const bytes = Uint8Array.from(atob(sealedB64), (c) => c.charCodeAt(0));
  const ephemeral = bytes.slice(0, 32);
  const machinePublic = fromBase64url(machine.publicKey.export({ format: "jwk" }).x ?? "");
  const shared = crypto.diffieHellman({
    privateKey: machine.privateKey,
    publicKey: crypto.createPublicKey({ key: { kty: "OKP", crv: "X25519", x: toBase64url(ephemeral) }, format: "jwk" }),
  });
  const info = new Uint8Array([...new TextEncoder().encode("taskhand-seal-v1"), ...ephemeral, ...machinePublic]);
  const key = new Uint8Array(crypto.hkdfSync("sha256", shared, new Uint8Array(32), info, 32));
  const decipher = crypto.createDecipheriv("chacha20-poly1305", key, new Uint8Array(12), { authTagLength: 16 });
  decipher.setAuthTag(bytes.slice(-16));
  const plain = new Uint8Array([...decipher.update(bytes.slice(32, -16)), ...decipher.final()]);
  return JSON.parse(new TextDecoder().decode(plain));
}

describe("sealForMachine", () => {
  it("seals a payload that the machine opens with its own key", async () => {
    const crypto = await nodeCrypto();
    const machine = crypto.generateKeyPairSync("x25519");
    const pubkey = bytesToBase64(fromBase64url(machine.publicKey.export({ format: "jwk" }).x ?? ""));
    const payload = { fields: { api_key: "sk-live-ümlaut", region: "eu" } };
    const first = sealForMachine(pubkey, payload);
    expect(await openWithNode(crypto, machine, first)).toEqual(payload);
    // A fresh ephemeral key each time: the same payload never seals to the same bytes.
    expect(sealForMachine(pubkey, payload)).not.toBe(first);
  });

  it("sends key profiles under the one key `profiles`, with their hashes", async () => {
    const crypto = await nodeCrypto();
    const machine = crypto.generateKeyPairSync("x25519");
    const pubkey = bytesToBase64(fromBase64url(machine.publicKey.export({ format: "jwk" }).x ?? ""));
    const profiles = { openai: { api_key: "sk-1" }, anthropic: "plain" };
    const body = sealedProfilesBody(pubkey, profiles);
    expect(await openWithNode(crypto, machine, body.sealed_b64)).toEqual({ profiles });
    expect(body.profiles).toEqual(["openai", "anthropic"]);
    expect(body.hashes).toEqual(profileHashes(profiles));
    // sha256 of the JSON text "\"plain\"".
    expect(body.hashes.anthropic).toBe(bytesToHex(sha256(new TextEncoder().encode('"plain"'))));
    expect(body.hashes.openai).toMatch(/^[0-9a-f]{64}$/);
  });

  it.each([
    ["31 bytes", bytesToBase64(new Uint8Array(31).fill(7))],
    ["33 bytes", bytesToBase64(new Uint8Array(33).fill(7))],
    ["not Base64", "not*base64!"],
    ["missing", undefined],
  ])("refuses a sealing key of %s", (_, key) => {
    expect(() => sealForMachine(key, { a: 1 })).toThrow(BAD_SEALING_KEY);
  });
});
