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

// Report and plan names: "dosiris", the patient's name as a slug, the local time.
export function slugify(name) {
  const text = String(name ?? '');
  if (text === '') return '';
  return text
    .trim()
    .toLowerCase()
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .replace(/[^a-z0-9]+/g, '_')
    .replace(/^_+|_+$/g, '');
}

const pad2 = (n) => String(n).padStart(2, '0');

// Local time, day before month: year_DD_MM_hh_mm_ss.
export function getFormattedTimestamp(date = new Date()) {
  return [
    String(date.getFullYear()).padStart(4, '0'),
    pad2(date.getDate()),
    pad2(date.getMonth() + 1),
    pad2(date.getHours()),
    pad2(date.getMinutes()),
    pad2(date.getSeconds()),
  ].join('_');
}

// A long patient name is cut so that the whole name stays within what the file system accepts;
// a cut that ends on a separator drops it.
// The plan file takes the same name with its own extension.
export function buildReportFileName(name, date = new Date(), extension = '.csv') {
  const stamp = getFormattedTimestamp(date);
  const withoutSlug = `dosiris_${stamp}${extension}`;
  const room = MAX_FILE_NAME_BYTES - utf8ByteLength(withoutSlug) - 1;
  const slug = fitUtf8Bytes(slugify(name), room).replace(/_+$/, '');
  return slug === '' ? withoutSlug : `dosiris_${slug}_${stamp}${extension}`;
}
