// File names the user saves. Linux and Windows file systems refuse a name longer than 255 bytes
// (ext4 counts UTF-8 bytes, NTFS UTF-16 units, never more than the UTF-8 count for a name), so
// the free-text part of a name is cut to fit.
export const MAX_FILE_NAME_BYTES = 255;

const encoder = new TextEncoder();

export function utf8ByteLength(text) {
  return encoder.encode(text).length;
}

// The longest start of text whose UTF-8 form takes at most maxBytes, cut between whole code
// points: a surrogate pair (an emoji, a rare CJK character) is kept or dropped as one.
export function fitUtf8Bytes(text, maxBytes) {
  let used = 0;
  let end = 0;
  for (const character of text) {
    const codePoint = character.codePointAt(0);
    const size = codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
    if (used + size > maxBytes) break;
    used += size;
    end += character.length;
  }
  return text.slice(0, end);
}
