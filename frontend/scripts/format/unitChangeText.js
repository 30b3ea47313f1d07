// The texts of the question asked when the infusion unit changes while rates are typed.
import { formatNumber } from '../engine/pkCore.js';
import { convertedRate } from '../engine/rateConversion.js';

// "6.25 µg / kg / min → 0.375 mg / kg / h": the first typed rate and what it becomes.
export function conversionExample(rate, fromUnit, toUnit, weightKg, t) {
  const after = convertedRate(rate, fromUnit, toUnit, weightKg);
  return `${formatNumber(rate)} ${t(`units.${fromUnit}`)} → ${formatNumber(after)} ${t(`units.${toUnit}`)}`;
}

// { title, text, convert, keep, cancel } in the current language.
export function unitQuestionTexts({ rate, fromUnit, toUnit, weightKg }, t) {
  return {
    title: t('patient.unit_question_title'),
    text: t('patient.unit_question_text', { from: t(`units.${fromUnit}`), to: t(`units.${toUnit}`) }),
    convert: t('patient.unit_question_convert', { example: conversionExample(rate, fromUnit, toUnit, weightKg, t) }),
    keep: t('patient.unit_question_keep'),
    cancel: t('patient.unit_question_cancel'),
  };
}
