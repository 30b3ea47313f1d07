// Where each model comes from: its reference, what it was built on, and the two values a
// clinician compares models by, derived from the coefficients this program actually uses.
import { PK_MODELS, modelExponentials } from './pkCore.js';

// Catalogue keys carry the population and route texts, which follow the language; the
// references are bibliographic and read the same in every language.
export const MODEL_SOURCES = Object.freeze({
  domino: Object.freeze({
    model: PK_MODELS.DOMINO,
    reference:
      'Domino EF, Zsigmond EK, Domino LE, Domino KE, Kothary SP, Domino SE. Plasma levels of ketamine ' +
      'and two of its metabolites in surgical patients using a gas chromatographic mass ' +
      'fragmentographic assay. Anesth Analg 1982;61:87–92.',
    populationKey: 'sources.population_domino',
    routeKey: 'sources.route_domino',
  }),
  clements: Object.freeze({
    model: PK_MODELS.CLEMENTS,
    reference:
      'Clements JA, Nimmo WS. Pharmacokinetics and analgesic effect of ketamine in man. Br J Anaesth ' +
      '1981;53:27–30.',
    populationKey: 'sources.population_clements',
    routeKey: 'sources.route_clements',
  }),
  kamp: Object.freeze({
    model: PK_MODELS.KAMP,
    reference:
      'Kamp J, Olofsen E, Henthorn TK, van Velzen M, Niesters M, Dahan A. Ketamine pharmacokinetics: a ' +
      'systematic review of the literature, meta-analysis, and population analysis. Anesthesiology ' +
      '2020;133:1192–1213.',
    populationKey: 'sources.population_kamp',
    routeKey: 'sources.route_kamp',
  }),
});

// The solver never looks at the drug form: each model's curve is per mg of whatever was given,
// and the form only picks the effect zones the curve is read against. Every card says so.
export const FORMS_NOTE_KEY = 'sources.forms';

// The coefficients give the concentration (ng/mL) after a bolus of refDose mg/kg. Just after
// the bolus the whole dose sits in the central volume, so V1 = dose / C(0) with
// C(0) = A + B + C; refDose mg/kg is refDose × 10^6 ng/kg, and ng/kg over ng/mL is mL/kg.
export function centralVolumeLPerKg(model) {
  const initial = modelExponentials(model).reduce((sum, { amp }) => sum + amp, 0);
  if (!(initial > 0) || !(model.refDose > 0)) return null;
  return (model.refDose * 1e6) / initial / 1000;
}

// Clearance is the dose over the whole area under the bolus curve, AUC = Σ amp / k
// (ng·min/mL): ng/kg over ng·min/mL is mL/kg/min.
export function clearanceMlPerKgMin(model) {
  const auc = modelExponentials(model).reduce((sum, { amp, k }) => sum + amp / k, 0);
  if (!(auc > 0) || !Number.isFinite(auc) || !(model.refDose > 0)) return null;
  return (model.refDose * 1e6) / auc;
}

// The coefficients as the card lists them, in the order of the model table; D is the reference
// dose the amplitudes answer to.
export function modelCoefficients(model) {
  const rows = [
    { symbol: 'D', value: model.refDose, unit: 'mg/kg' },
    { symbol: 'A', value: model.A, unit: 'ng/mL' },
    { symbol: 'α', value: model.alpha, unit: '1/min' },
    { symbol: 'B', value: model.B, unit: 'ng/mL' },
    { symbol: 'β', value: model.beta, unit: '1/min' },
  ];
  if (model.gamma !== 0) {
    rows.push({ symbol: 'C', value: model.C, unit: 'ng/mL' }, { symbol: 'γ', value: model.gamma, unit: '1/min' });
  }
  return rows;
}

// Three significant digits, enough to compare models and no more than the data support; a
// trailing zero stays ("19.0"), it is one of the three.
export function formatDerived(value) {
  if (typeof value !== 'number' || !Number.isFinite(value)) return '';
  const text = value.toPrecision(3);
  return text.includes('e') ? String(Number(text)) : text;
}
