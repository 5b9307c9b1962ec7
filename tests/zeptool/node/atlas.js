// Loads a sheet description with the game framework's own atlas parsers and
// animation manager, and prints what they made of it as one JSON line:
//   node atlas.js SHEET.json hash|array
// (the picture's size is taken from the description's meta.size)
// The framework's texture and animation classes are used as they are; the
// only stand-ins are the browser objects they look for and the game object
// that owns them, since no picture is drawn here.
'use strict';
const fs = require('fs');

global.window = global.window || {};
global.HTMLCanvasElement = global.HTMLCanvasElement || class {};

const Texture = require('phaser/src/textures/Texture');
const JSONHash = require('phaser/src/textures/parsers/JSONHash');
const JSONArray = require('phaser/src/textures/parsers/JSONArray');
const AnimationManager = require('phaser/src/animations/AnimationManager');
const EventEmitter = require('eventemitter3');

const [file, form] = process.argv.slice(2);
const data = JSON.parse(fs.readFileSync(file, 'utf8'));

const game = { renderer: null, config: { antialias: false }, events: new EventEmitter(), cache: { json: { get: () => data } } };
const textures = new Map();
const manager = {
    game,
    exists: (key) => textures.has(key),
    get: (key) => textures.get(key),
    getFrame: (key, frame) => textures.get(key).get(frame),
};
const image = { width: data.meta.size.w, height: data.meta.size.h };
const texture = new Texture(manager, 'sheet', image, image.width, image.height);
textures.set('sheet', texture);

const warnings = [];
console.warn = (...args) => warnings.push(args.join(' '));
(form === 'array' ? JSONArray : JSONHash)(texture, 0, data);

const frames = {};
for (const name of texture.getFrameNames()) {
    const f = texture.get(name);
    frames[name] = { x: f.cutX, y: f.cutY, w: f.cutWidth, h: f.cutHeight, duration: f.customData.duration,
                     slot: f.customData.slot };
}

const anims = new AnimationManager(game);
anims.textureManager = manager;
// The manager's own builder of animations from a description's frame tags:
// the one method of its class that reads meta.frameTags.
const proto = AnimationManager.prototype;
const fromTags = Object.getOwnPropertyNames(proto).find(
    (n) => typeof proto[n] === 'function' && /frameTags/.test(String(proto[n])));
if (!fromTags) throw new Error('the animation manager has no builder from frame tags');
const made = anims[fromTags]('sheet');
const animations = made.map((a) => ({
    key: a.key,
    duration: a.duration,
    frames: a.frames.map((af) => ({ frame: af.textureFrame, duration: af.duration })),
}));

process.stdout.write(JSON.stringify({ frames, animations, warnings }) + '\n');
