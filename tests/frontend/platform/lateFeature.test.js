import { test } from 'node:test';
import assert from 'node:assert/strict';

import { lateFeature } from '../../../frontend/scripts/platform/lateFeature.js';

// A module load the test finishes when it wants; every act is recorded.
function deferredModule() {
  const acts = [];
  let finish;
  let loads = 0;
  const load = () => {
    loads += 1;
    return new Promise((resolve, reject) => {
      finish = (error) => (error ? reject(error) : resolve({ act: (trigger, event) => acts.push(event.type) }));
    });
  };
  return { acts, load, finish: (error) => finish(error), loads: () => loads };
}

const click = () => new Event('click', { cancelable: true });
const settle = () => new Promise((resolve) => setImmediate(resolve));

test('a use while the module loads is acted on once it has loaded, once; later uses are the module\'s own', async () => {
  const button = new EventTarget();
  const module = deferredModule();
  lateFeature(module.load, [{ target: button, type: 'click' }]);
  const first = click();
  button.dispatchEvent(first);
  assert.equal(first.defaultPrevented, true);
  assert.deepEqual(module.acts, [], 'nothing happens before the module is there');
  module.finish();
  await settle();
  assert.deepEqual(module.acts, ['click']);
  button.dispatchEvent(click());
  await settle();
  assert.deepEqual(module.acts, ['click'], 'the module\'s own handler takes the next click');
  assert.equal(module.loads(), 1);
});

test('loaded while idle, the feature acts on nothing by itself and leaves the triggers to the module', async () => {
  const button = new EventTarget();
  const module = deferredModule();
  const feature = lateFeature(module.load, [{ target: button, type: 'click' }]);
  const loaded = feature.ready();
  assert.equal(feature.ready(), loaded, 'one load however often it is asked for');
  module.finish();
  await loaded;
  const later = click();
  button.dispatchEvent(later);
  await settle();
  assert.deepEqual(module.acts, []);
  assert.equal(later.defaultPrevented, false);
});

test('only the events a trigger accepts load the module', async () => {
  const page = new EventTarget();
  const module = deferredModule();
  const printKey = (event) => event.key === 'p';
  lateFeature(module.load, [{ target: page, type: 'keydown', accepts: printKey }]);
  const other = Object.assign(new Event('keydown', { cancelable: true }), { key: 'a' });
  page.dispatchEvent(other);
  assert.equal(other.defaultPrevented, false);
  assert.equal(module.loads(), 0);
  const wanted = Object.assign(new Event('keydown', { cancelable: true }), { key: 'p' });
  page.dispatchEvent(wanted);
  assert.equal(wanted.defaultPrevented, true);
  module.finish();
  await settle();
  assert.deepEqual(module.acts, ['keydown']);
});

test('a module that fails to load is reported and tried again at the next use', async (t) => {
  const errors = t.mock.method(console, 'error', () => {});
  const button = new EventTarget();
  const module = deferredModule();
  lateFeature(module.load, [{ target: button, type: 'click' }]);
  button.dispatchEvent(click());
  module.finish(new Error('offline'));
  await settle();
  assert.equal(errors.mock.callCount(), 1);
  button.dispatchEvent(click());
  assert.equal(module.loads(), 2);
  module.finish();
  await settle();
  assert.deepEqual(module.acts, ['click']);
});
