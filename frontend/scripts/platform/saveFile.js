// One way to save a text file, shared by the CSV report and the plan: the web view's save dialog
// when it offers one, otherwise (or when it fails) a data: download under the same name, which
// the desktop host turns into its own save dialog.
const LINK_REMOVAL_DELAY_MS = 200;

export const SAVE_OUTCOMES = Object.freeze({
  SAVED: 'saved', // written through the save dialog
  CANCELLED: 'cancelled', // the user closed the dialog; nothing written
  DOWNLOADED: 'downloaded', // handed to the web view as a download
});

// encodeURIComponent leaves exactly A-Z a-z 0-9 - _ . ! ~ * ' ( ) as they are and writes every
// other UTF-8 byte as %XX in upper case.
export function textDataUri(mediaType, text) {
  return `data:${mediaType};charset=utf-8,${encodeURIComponent(text)}`;
}

function downloadThroughLink(uri, fileName) {
  const link = document.createElement('a');
  link.href = uri;
  link.download = fileName;
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  setTimeout(() => {
    if (link.parentNode) link.parentNode.removeChild(link);
  }, LINK_REMOVAL_DELAY_MS);
}

function saveDialog() {
  if (typeof window === 'undefined') return null;
  return typeof window.showSaveFilePicker === 'function' ? window.showSaveFilePicker.bind(window) : null;
}

// file: { text, fileName, description, mediaType, extension }. Never rejects; resolves to one of
// SAVE_OUTCOMES.
export async function saveTextFile({ text, fileName, description, mediaType, extension }) {
  const showSaveFilePicker = saveDialog();
  if (showSaveFilePicker) {
    let writable = null;
    try {
      const handle = await showSaveFilePicker({
        suggestedName: fileName,
        types: [{ description, accept: { [mediaType]: [extension] } }],
      });
      writable = await handle.createWritable();
      await writable.write(text);
      await writable.close();
      return SAVE_OUTCOMES.SAVED;
    } catch (error) {
      if (error && error.name === 'AbortError') return SAVE_OUTCOMES.CANCELLED;
      // Discard a half-written file rather than leave it looking complete.
      if (writable) await Promise.resolve().then(() => writable.abort()).catch(() => {});
      // Logged in French whatever the language: the console is for the developers.
      console.warn('Fallback vers Data URI :', error);
    }
  }
  downloadThroughLink(textDataUri(mediaType, text), fileName);
  return SAVE_OUTCOMES.DOWNLOADED;
}
