// The page's side of CanvasRenderer: one <canvas> drawn with the Canvas 2D API. Pictures
// are the SVG (or PNG) files themselves, drawn by the browser with drawImage; a tinted
// picture is rasterised once per colour and size into a small canvas of its own and kept.
// Text is drawn with fillText in the bundled font the page loads ("OrderUpSans").
//
// A picture becomes an image when it is first drawn (the start screen's, while the code
// compiles: loader.js), and every other picture the page fetched once the first frame is
// up, so the start makes only what it draws. Until every
// picture is ready, frames are drawn on a canvas of their own and copied to the page's
// only when they lack none: a screen waits for its pictures rather than being shown
// without them (and after a few seconds shown without one that never comes).
//
// Coordinates are the canvas's own pixels (device pixels: CSS size times the device pixel
// ratio), origin top-left, y down; CanvasRenderer maps the game's canvas units to them.

var LibraryOrderupCanvas = {
  $orderupCanvas: {
    canvas: null,
    ctx: null,       // where this frame is drawn: the page's canvas's, or back's
    front: null,     // the page's canvas's context
    back: null,      // a canvas of the page's size, for frames that may lack pictures
    buffered: false, // this frame is drawn on back
    waiting: 0,      // pictures made that are not loaded yet
    heldSince: 0,    // when the first frame that lacked a picture was held back, or 0
    restMade: false, // every fetched picture has been made into an image
    madeAtFirst: -1, // pictures made by the first frame
    held: 0,         // frames held back for a picture
    shownLacking: 0, // frames shown without a picture that never came
    probe: null,    // an element whose padding is the page's safe-area insets
    images: [],     // by id: {path, img, state: 0 loading, 1 ready, -1 failed}
    idsByPath: {},
    tints: null,    // a Map (made at attach: this object is written out as source)
    repaint: false, // a picture arrived since the last frame that lacked it
    font: function(px, bold) {
      return (bold ? 'bold ' : '') + px + 'px OrderUpSans, sans-serif';
    },
    // Rasters come in a few sizes per picture (powers of two and the halves between), so a
    // picture tweened through many sizes costs a handful of them.
    bucket: function(v) {
      v = Math.max(1, Math.ceil(v));
      var p = 1;
      while (p < v) p *= 2;
      var half = p / 2 + p / 4;
      return v <= half && half >= 1 ? Math.ceil(half) : p;
    },
    tinted: function(entry, r, g, b, w, h) {
      var W = orderupCanvas.bucket(w), H = orderupCanvas.bucket(h);
      var key = entry.path + '|' + r + ',' + g + ',' + b + '|' + W + 'x' + H;
      var tints = orderupCanvas.tints;
      var found = tints.get(key);
      if (found) {
        // Most recently used last: the oldest goes first when there are too many.
        tints.delete(key);
        tints.set(key, found);
        return found;
      }
      var c = document.createElement('canvas');
      c.width = W;
      c.height = H;
      var x = c.getContext('2d');
      x.drawImage(entry.img, 0, 0, W, H);
      x.globalCompositeOperation = 'multiply';
      x.fillStyle = 'rgb(' + r + ',' + g + ',' + b + ')';
      x.fillRect(0, 0, W, H);
      // Multiplying filled the transparent parts too; the picture's own alpha cuts them out.
      x.globalCompositeOperation = 'destination-in';
      x.drawImage(entry.img, 0, 0, W, H);
      tints.set(key, c);
      if (tints.size > 256) tints.delete(tints.keys().next().value);
      return c;
    },
    // The picture at `path`: the image the loader made of it while the code compiled (the
    // start screen's), else one made now of the bytes it fetched, else one loaded from the
    // server.
    load: function(path) {
      var id = orderupCanvas.images.length;
      var fetched = (Module['orderupPictures'] || {})[path];
      var early = (Module['orderupEarlyPictures'] || {})[path];
      var entry = {path: path, img: early || new Image(), state: 0};
      var img = entry.img;
      orderupCanvas.images.push(entry);
      orderupCanvas.idsByPath[path] = id;
      if (early && early.complete) {
        entry.state = early.naturalWidth > 0 ? 1 : -1;
        return id;
      }
      ++orderupCanvas.waiting;
      function settled(state) {
        entry.state = state;
        --orderupCanvas.waiting;
        orderupCanvas.repaint = true;
      }
      img.onload = function() { settled(1); };
      img.onerror = function() { settled(-1); };
      if (!early) img.src = fetched ? URL.createObjectURL(fetched) : path;
      return id;
    },
    // The picture to draw for this colour at about this size.
    source: function(entry, r, g, b, w, h) {
      if (r === 255 && g === 255 && b === 255) return entry.img;
      return orderupCanvas.tinted(entry, r, g, b, w, h);
    },
    // Every picture the page fetched that no frame has drawn yet becomes an image now, so
    // that the screens after the first find theirs ready.
    makeTheRest: function() {
      var fetched = Module['orderupPictures'] || {};
      orderupCanvas.restMade = true;
      for (var path in fetched)
        if (orderupCanvas.idsByPath[path] === undefined) orderupCanvas.load(path);
    },
    // Whether a picture may be missing from a frame started now: one is loading, or
    // the rest are not made yet.
    mayLack: function() {
      return orderupCanvas.waiting > 0 || !orderupCanvas.restMade;
    },
    channel: function(v) {
      return Math.round(Math.min(Math.max(v, 0), 1) * 255);
    },
  },

  orderup_canvas_attach__deps: ['$orderupCanvas'],
  orderup_canvas_attach: function(selector) {
    var canvas = document.querySelector(UTF8ToString(selector));
    if (!canvas || !canvas.getContext) return 0;
    var ctx = canvas.getContext('2d', {alpha: false});
    if (!ctx) return 0;
    orderupCanvas.canvas = canvas;
    orderupCanvas.ctx = ctx;
    orderupCanvas.front = ctx;
    var back = document.createElement('canvas');
    orderupCanvas.back = back.getContext('2d', {alpha: false});
    var probe = document.createElement('div');
    probe.style.cssText = 'position:fixed;visibility:hidden;pointer-events:none;left:0;top:0;' +
        'padding:env(safe-area-inset-top,0px) env(safe-area-inset-right,0px) ' +
        'env(safe-area-inset-bottom,0px) env(safe-area-inset-left,0px)';
    document.body.appendChild(probe);
    orderupCanvas.probe = probe;
    orderupCanvas.tints = new Map();
    Module['orderupPictureReport'] = function() {
      var c = orderupCanvas;
      return {
        fetched: Object.keys(Module['orderupPictures'] || {}).length,
        made: c.images.length,
        ready: c.images.filter(function(e) { return e.state === 1; }).length,
        madeAtFirstFrame: c.madeAtFirst,
        firstFrame: c.images.slice(0, Math.max(c.madeAtFirst, 0)).map(function(e) { return e.path; }),
        early: Object.keys(Module['orderupEarlyPictures'] || {}).length,
        held: c.held,
        shownLacking: c.shownLacking,
      };
    };
    return 1;
  },

  orderup_canvas_detach__deps: ['$orderupCanvas'],
  orderup_canvas_detach: function() {
    if (orderupCanvas.probe) orderupCanvas.probe.remove();
    orderupCanvas.probe = null;
    orderupCanvas.canvas = null;
    orderupCanvas.ctx = null;
    orderupCanvas.front = null;
    orderupCanvas.back = null;
    orderupCanvas.tints = null;
  },

  // The canvas follows its CSS size and the device pixel ratio. Writes width and height
  // in pixels, and the ratio; returns 1 when the size changed.
  orderup_canvas_fit__deps: ['$orderupCanvas'],
  orderup_canvas_fit: function(out) {
    var canvas = orderupCanvas.canvas;
    var ratio = window.devicePixelRatio || 1;
    var rect = canvas.getBoundingClientRect();
    var w = Math.max(1, Math.round(rect.width * ratio));
    var h = Math.max(1, Math.round(rect.height * ratio));
    var changed = canvas.width !== w || canvas.height !== h;
    if (changed) {
      canvas.width = w;
      canvas.height = h;
    }
    HEAP32[out >> 2] = w;
    HEAP32[(out >> 2) + 1] = h;
    HEAPF32[(out >> 2) + 2] = ratio;
    return changed ? 1 : 0;
  },

  // The safe-area insets of the page (CSS env()), in canvas pixels: top, right, bottom, left.
  orderup_canvas_insets__deps: ['$orderupCanvas'],
  orderup_canvas_insets: function(out) {
    var style = getComputedStyle(orderupCanvas.probe);
    var canvas = orderupCanvas.canvas;
    var rect = canvas.getBoundingClientRect();
    var sx = rect.width > 0 ? canvas.width / rect.width : 1;
    var sy = rect.height > 0 ? canvas.height / rect.height : 1;
    // The insets are the screen's; only the part that overlaps the canvas matters.
    var top = Math.max(0, (parseFloat(style.paddingTop) || 0) - rect.top);
    var right = Math.max(0, (parseFloat(style.paddingRight) || 0) - (window.innerWidth - rect.right));
    var bottom = Math.max(0, (parseFloat(style.paddingBottom) || 0) - (window.innerHeight - rect.bottom));
    var left = Math.max(0, (parseFloat(style.paddingLeft) || 0) - rect.left);
    HEAPF32[out >> 2] = top * sy;
    HEAPF32[(out >> 2) + 1] = right * sx;
    HEAPF32[(out >> 2) + 2] = bottom * sy;
    HEAPF32[(out >> 2) + 3] = left * sx;
  },

  // A pointer position in CSS pixels of the viewport -> canvas pixels.
  orderup_canvas_client_to_pixels__deps: ['$orderupCanvas'],
  orderup_canvas_client_to_pixels: function(clientX, clientY, out) {
    var canvas = orderupCanvas.canvas;
    var rect = canvas.getBoundingClientRect();
    var sx = rect.width > 0 ? canvas.width / rect.width : 1;
    var sy = rect.height > 0 ? canvas.height / rect.height : 1;
    HEAPF32[out >> 2] = (clientX - rect.left) * sx;
    HEAPF32[(out >> 2) + 1] = (clientY - rect.top) * sy;
  },

  orderup_canvas_begin__deps: ['$orderupCanvas'],
  orderup_canvas_begin: function(lr, lg, lb, cr, cg, cb, ax, ay, aw, ah) {
    var canvas = orderupCanvas.canvas;
    orderupCanvas.buffered = orderupCanvas.mayLack();
    if (orderupCanvas.buffered) {
      var back = orderupCanvas.back.canvas;
      if (back.width !== canvas.width || back.height !== canvas.height) {
        back.width = canvas.width;
        back.height = canvas.height;
      }
      orderupCanvas.ctx = orderupCanvas.back;
    } else {
      orderupCanvas.ctx = orderupCanvas.front;
    }
    var ctx = orderupCanvas.ctx;
    var ch = orderupCanvas.channel;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.globalCompositeOperation = 'source-over';
    ctx.imageSmoothingEnabled = true;
    if (ax > 0 || ay > 0 || aw < canvas.width || ah < canvas.height) {
      ctx.fillStyle = 'rgb(' + ch(lr) + ',' + ch(lg) + ',' + ch(lb) + ')';
      ctx.fillRect(0, 0, canvas.width, canvas.height);
    }
    ctx.fillStyle = 'rgb(' + ch(cr) + ',' + ch(cg) + ',' + ch(cb) + ')';
    ctx.fillRect(ax, ay, aw, ah);
  },

  // The id of the picture at `path` (relative to the page); starts loading it when new.
  orderup_canvas_image__deps: ['$orderupCanvas'],
  orderup_canvas_image: function(pathPtr) {
    var path = UTF8ToString(pathPtr);
    var known = orderupCanvas.idsByPath[path];
    if (known !== undefined) return known;
    return orderupCanvas.load(path);
  },

  // 1 ready, 0 still loading, -1 failed; writes the picture's width and height.
  orderup_canvas_image_state__deps: ['$orderupCanvas'],
  orderup_canvas_image_state: function(id, out) {
    var entry = orderupCanvas.images[id];
    if (!entry) return -1;
    if (entry.state === 1) {
      HEAPF32[out >> 2] = entry.img.naturalWidth || entry.img.width || 0;
      HEAPF32[(out >> 2) + 1] = entry.img.naturalHeight || entry.img.height || 0;
    }
    return entry.state;
  },

  // A picture (id >= 0) or a flat rectangle (id < 0) of w x h pixels centred on cx, cy,
  // turned by `turn` radians (clockwise on the screen), mirrored when `flip`, tinted by
  // r, g, b (0..255) at alpha a (0..1); when `points` > 0, cut to the polygon at `clip`
  // (x, y pairs relative to the centre, before the mirroring).
  orderup_canvas_sprite__deps: ['$orderupCanvas'],
  orderup_canvas_sprite: function(id, cx, cy, w, h, turn, flip, r, g, b, a, clip, points) {
    var ctx = orderupCanvas.ctx;
    ctx.save();
    ctx.translate(cx, cy);
    if (turn !== 0) ctx.rotate(turn);
    if (points > 0) {
      ctx.beginPath();
      var base = clip >> 2;
      ctx.moveTo(HEAPF32[base], HEAPF32[base + 1]);
      for (var i = 1; i < points; ++i) ctx.lineTo(HEAPF32[base + 2 * i], HEAPF32[base + 2 * i + 1]);
      ctx.closePath();
      ctx.clip();
    }
    if (flip) ctx.scale(-1, 1);
    ctx.globalAlpha = a;
    if (id < 0) {
      ctx.fillStyle = 'rgb(' + r + ',' + g + ',' + b + ')';
      ctx.fillRect(-w / 2, -h / 2, w, h);
    } else {
      var entry = orderupCanvas.images[id];
      if (entry && entry.state === 1)
        ctx.drawImage(orderupCanvas.source(entry, r, g, b, w, h), -w / 2, -h / 2, w, h);
    }
    ctx.restore();
  },

  // What is drawn until orderup_canvas_unclip is cut to the rect x, y, w, h (whole
  // pixels, as the desktop cuts it).
  orderup_canvas_clip__deps: ['$orderupCanvas'],
  orderup_canvas_clip: function(x, y, w, h) {
    var ctx = orderupCanvas.ctx;
    ctx.save();
    ctx.beginPath();
    ctx.rect(x, y, w, h);
    ctx.clip();
  },

  orderup_canvas_unclip__deps: ['$orderupCanvas'],
  orderup_canvas_unclip: function() {
    orderupCanvas.ctx.restore();
  },

  // Part of a picture rasterised at tw x th (one tile): the source rect in those pixels,
  // drawn to the destination rect.
  orderup_canvas_tile__deps: ['$orderupCanvas'],
  orderup_canvas_tile: function(id, tw, th, sx, sy, sw, sh, dx, dy, dw, dh, r, g, b, a) {
    var entry = orderupCanvas.images[id];
    if (!entry || entry.state !== 1) return;
    var ctx = orderupCanvas.ctx;
    var tile = orderupCanvas.tinted(entry, r, g, b, tw, th);
    // The raster may be larger than the tile (its size bucket).
    var kx = tile.width / tw, ky = tile.height / th;
    ctx.globalAlpha = a;
    ctx.drawImage(tile, sx * kx, sy * ky, sw * kx, sh * ky, dx, dy, dw, dh);
    ctx.globalAlpha = 1;
  },

  // One piece of text with its baseline's left end at x, y; turned by `turn` radians
  // (clockwise on the screen) about px, py.
  orderup_canvas_text__deps: ['$orderupCanvas'],
  orderup_canvas_text: function(text, size, bold, x, y, r, g, b, a, turn, px, py) {
    var ctx = orderupCanvas.ctx;
    ctx.save();
    if (turn !== 0) {
      ctx.translate(px, py);
      ctx.rotate(turn);
      ctx.translate(-px, -py);
    }
    ctx.font = orderupCanvas.font(size, bold);
    ctx.textBaseline = 'alphabetic';
    ctx.textAlign = 'left';
    ctx.globalAlpha = a;
    ctx.fillStyle = 'rgb(' + r + ',' + g + ',' + b + ')';
    ctx.fillText(UTF8ToString(text), x, y);
    ctx.restore();
  },

  orderup_canvas_measure__deps: ['$orderupCanvas'],
  orderup_canvas_measure: function(text, size, bold) {
    var ctx = orderupCanvas.ctx;
    ctx.font = orderupCanvas.font(size, bold);
    return ctx.measureText(UTF8ToString(text)).width;
  },

  // The font's ascent, line height and line distance at this size, in pixels.
  orderup_canvas_metrics__deps: ['$orderupCanvas'],
  orderup_canvas_metrics: function(size, bold, out) {
    var ctx = orderupCanvas.ctx;
    ctx.font = orderupCanvas.font(size, bold);
    var m = ctx.measureText('Hg');
    var ascent = m.fontBoundingBoxAscent !== undefined ? m.fontBoundingBoxAscent : size * 0.93;
    var descent = m.fontBoundingBoxDescent !== undefined ? m.fontBoundingBoxDescent : size * 0.24;
    // Whole pixels rounded up, as the desktop's font engine gives them.
    HEAP32[out >> 2] = Math.ceil(ascent);
    HEAP32[(out >> 2) + 1] = Math.ceil(ascent + descent);
    HEAP32[(out >> 2) + 2] = Math.ceil(ascent + descent);
  },

  // A frame is on the screen; `complete`: it lacked no picture. The first complete one
  // is the page's first drawn frame (a performance mark the benchmark reads).
  orderup_canvas_presented__deps: ['$orderupCanvas'],
  orderup_canvas_presented: function(complete) {
    if (orderupCanvas.buffered) {
      var now = performance.now();
      if (!complete && !orderupCanvas.heldSince) orderupCanvas.heldSince = now;
      // A picture that takes this long is not worth a frozen screen.
      var show = complete || now - orderupCanvas.heldSince > 3000;
      if (!show) ++orderupCanvas.held;
      if (show && !complete) ++orderupCanvas.shownLacking;
      if (show) {
        orderupCanvas.heldSince = 0;
        var front = orderupCanvas.front;
        front.setTransform(1, 0, 0, 1, 0, 0);
        front.globalAlpha = 1;
        front.globalCompositeOperation = 'copy';
        front.drawImage(orderupCanvas.back.canvas, 0, 0);
        front.globalCompositeOperation = 'source-over';
      }
    }
    if (complete && Module['orderupFirstFrameMs'] === undefined) {
      Module['orderupFirstFrameMs'] = performance.now();
      if (performance.mark) performance.mark('orderup-first-frame');
      orderupCanvas.madeAtFirst = orderupCanvas.images.length;
      if (Module['orderupFirstFrame']) Module['orderupFirstFrame']();
      // After this frame is on the screen.
      setTimeout(orderupCanvas.makeTheRest, 0);
    }
  },

  // 1 once after a picture that a frame lacked has arrived (or failed for good).
  orderup_canvas_take_repaint__deps: ['$orderupCanvas'],
  orderup_canvas_take_repaint: function() {
    var r = orderupCanvas.repaint;
    orderupCanvas.repaint = false;
    return r ? 1 : 0;
  },
};

mergeInto(LibraryManager.library, LibraryOrderupCanvas);
