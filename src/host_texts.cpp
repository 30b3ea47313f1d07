/*
 * Picks one of three languages from the start of a locale name and returns fixed texts for it. The
 * views point at string literals, so callers may keep them. Button labels carry access-key marks,
 * which without_access_key strips for plain display.
 */
#include "host_texts.hpp"

namespace dosiris {

// Only the first two letters count, in lower case: "fr_FR.UTF-8" gives French, while "C" and an
// empty name give English.
HostLanguage host_language(std::string_view locale_name) {
  if (locale_name.starts_with("fr")) return HostLanguage::french;
  if (locale_name.starts_with("zh")) return HostLanguage::chinese;
  return HostLanguage::english;
}

CloseQuestionTexts close_question_texts(HostLanguage language) {
  switch (language) {
    case HostLanguage::french:
      return {"Fermer sans enregistrer le plan ?",
              "Les modifications faites depuis le dernier enregistrement ou la dernière ouverture du plan seront perdues.",
              "_Fermer sans enregistrer", "_Revenir au plan", "_Enregistrer le plan"};
    case HostLanguage::chinese:
      return {"不保存方案就关闭？", "自上次保存或打开方案以来的更改将丢失。", "不保存并关闭(_C)", "返回方案(_G)", "保存方案(_S)"};
    case HostLanguage::english:
      break;
  }
  return {"Close without saving the plan?", "The changes made since the plan was last saved or opened will be lost.",
          "_Close without saving", "_Go back to the plan", "_Save the plan"};
}

std::string_view file_not_saved_text(HostLanguage language) {
  switch (language) {
    case HostLanguage::french:
      return "Le fichier n’a pas été enregistré.";
    case HostLanguage::chinese:
      return "文件未保存。";
    case HostLanguage::english:
      break;
  }
  return "The file was not saved.";
}

std::string without_access_key(std::string_view label) {
  // Sizes are in bytes, but the "(_G)" ending is four ASCII bytes, so the cut never splits a
  // Chinese character.
  if (label.size() >= 4 && label.ends_with(')') && label.substr(label.size() - 4, 2) == "(_") {
    return std::string(label.substr(0, label.size() - 4));
  }
  std::string plain(label);
  // Only the first mark goes: "_Close" becomes "Close".
  if (const auto mark = plain.find('_'); mark != std::string::npos) plain.erase(mark, 1);
  return plain;
}

}  // namespace dosiris
