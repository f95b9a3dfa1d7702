// The fixed parts of the lab's page (see html.h): its head, its look, the body's skeleton and
// the script that draws the floorplans, the charts and the starts' table from the page's data.
// The page is read as XML too, so the style and the script stand in commented CDATA sections
// and every element is closed.
#ifndef FLOORPLAN_HTML_PAGE_H_
#define FLOORPLAN_HTML_PAGE_H_

namespace floorplan {

constexpr const char* PAGE_HEAD = R"page(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8"/>
<meta name="viewport" content="width=device-width, initial-scale=1"/>
)page";

// The class names are shared with the script, which writes them into the SVG and finds elements by
// them, so rename them in both. Zooming changes a panel's view box, and non-scaling-stroke keeps
// borders and net lines at a constant width on the screen while it does. Labels lie over their
// blocks and take no pointer events, so hover and click reach the rectangle that carries the data
// attributes. The tip also ignores the pointer; it is fixed because the script places it by
// clientX and clientY, and keeps white space because its lines are joined by newlines. The script
// adds and removes hidden for toggles and for the starts' section.
constexpr const char* PAGE_STYLE = R"page(<style>/*<![CDATA[*/
body{font-family:'DejaVu Sans',Arial,sans-serif;margin:16px 24px;color:#222;background:#fff}
h1{font-size:15px;margin:0 0 8px;word-break:break-all}
h2{font-size:14px;margin:14px 0 6px}
pre{font-size:12px;background:#f6f6f6;padding:6px 8px;margin:0;max-height:9em;overflow:auto;white-space:pre-wrap;word-break:break-all}
.controls{margin:8px 0;font-size:13px}
.controls label{margin-right:12px}
.panels{display:flex;gap:18px}
.panel{flex:1;min-width:0}
.panel svg{width:100%;height:440px;border:1px solid #bbb;background:#fafafa;cursor:grab;display:block}
.caption{font-size:12px;margin-top:3px;min-height:1.3em}
.block{stroke:#333;stroke-width:0.8;vector-effect:non-scaling-stroke}
.block:hover,.found{stroke:#000;stroke-width:2.5}
.found{fill:#ffe14d !important}
.selected{stroke:#c1121f;stroke-width:2.5}
.label{fill:#111;text-anchor:middle;dominant-baseline:central;pointer-events:none}
.dead{fill:#e6e6e6}
.floorplan-outline{fill:none;stroke:#000;stroke-width:2;vector-effect:non-scaling-stroke}
.fixed-outline{fill:none;stroke:#c1121f;stroke-width:2;stroke-dasharray:8 4;vector-effect:non-scaling-stroke}
.pad{fill:#6d28d9;stroke:#fff;stroke-width:0.5;vector-effect:non-scaling-stroke}
.net{stroke:#222;stroke-width:1;opacity:0.7;vector-effect:non-scaling-stroke}
.hidden{display:none}
#tip{position:fixed;pointer-events:none;background:#fffbe6;border:1px solid #999;padding:4px 6px;font-size:12px;display:none;white-space:pre}
#replay{width:100%}
.chart{width:100%;max-width:1150px;display:block}
.axis{font-size:11px;fill:#333}
table{border-collapse:collapse;font-size:12px}
th,td{border:1px solid #ccc;padding:2px 8px;text-align:right}
th{cursor:pointer;background:#eee}
tr.reported td{background:#dcfce7;font-weight:bold}
/*]]>*/</style>
)page";

// The controls div stays open at the end of this string: the toggles go into it, and
// PAGE_BODY_REST adds the reset button and closes it. The title and report elements are empty
// because the script fills them through textContent, so their text is never parsed as markup. The
// script looks up show-pads, show-nets and show-outline without a null check, so write_toggle must
// write the three inputs even when their labels are hidden; without one, the script would stop
// before drawing. In the second half, each data-key is the index of that column in a row from
// write_starts, and sortBy reads the row by it.
constexpr const char* PAGE_BODY = R"page(<body>
<h1 id="title"></h1>
<pre id="report"></pre>
<div class="controls">
<label>Find a block <input id="find" type="search" size="18"/></label>
)page";

// The toggles for pads, nets and the outline come between these two (see html.cpp).
constexpr const char* PAGE_BODY_REST =
    R"page(<button id="reset-view" type="button">whole floorplan</button>
<span id="found-note"></span>
</div>
<div class="panels">
<div class="panel"><h2>Initial floorplan</h2><svg id="initial-panel"></svg><div class="caption" id="initial-caption"></div></div>
<div class="panel"><h2 id="replay-heading">Ending floorplan</h2><svg id="replay-panel"></svg><div class="caption" id="replay-caption"></div></div>
</div>
<div class="controls">Replay of the search: <input id="replay" type="range" min="0" max="0" value="0" step="1"/></div>
<h2>The run</h2>
<svg id="chart" class="chart" viewBox="0 0 1150 300"></svg>
<div id="starts-section" class="hidden">
<h2>The starts</h2>
<svg id="starts-chart" class="chart" viewBox="0 0 1150 190"></svg>
<table id="starts"><thead><tr><th data-key="0">seed</th><th data-key="1">cost chosen by</th><th data-key="2">area</th><th data-key="3">wirelength</th><th data-key="4">fits</th><th data-key="5">seconds</th></tr></thead><tbody></tbody></table>
</div>
<div id="tip"></div>
<div id="status" hidden="hidden"></div>
)page";

// Arrays are flat: six values per module in a layout, three per pin, matching write_layout and
// write_pins. SVG's y grows downwards, so heights are negated: a block at y 2 with height 3 is
// drawn from -5 to -2. With a logarithmic cost axis, data.axes.cost already holds exponents, so
// costY takes log10 of the cost only. Pins are known for the ending floorplan alone, so showFrame
// allows nets and wirelength shares on the last frame only. At the end, drawChart precedes
// showFrame, which moves the marker the chart creates, and data-ready is set last, once drawing is
// done.
constexpr const char* PAGE_SCRIPT = R"page(<script>//<![CDATA[
(function () {
'use strict';
var data = JSON.parse(document.getElementById('run-data').textContent);
var names = data.names;
var status = document.getElementById('status');
function $(id) { return document.getElementById(id); }
function esc(text) {
  return String(text).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}
function fmt(value) {
  if (value === null || value === undefined) return '\u2014';
  return Number(value.toPrecision(6)).toString();
}
var COLOURS = ['#8ecae6', '#ffb703', '#a7c957', '#f4a261', '#cdb4db', '#90be6d', '#f9c74f', '#83c5be', '#e5989b', '#b5e48c', '#ffd6a5', '#a0c4ff'];
var hash = {};
location.hash.replace(/^#/, '').split('&').forEach(function (part) {
  var pair = part.split('=');
  if (pair[0]) hash[pair[0]] = decodeURIComponent(pair[1] || '');
});

$('title').textContent = data.title;
$('report').textContent = data.report;

// Nets: per block, the nets it is on; each net's HPWL on the ending floorplan.
var netsOf = {};
var netLength = [];
var totalLength = 0;
data.nets.forEach(function (pins, n) {
  var lowX = Infinity, lowY = Infinity, highX = -Infinity, highY = -Infinity;
  for (var i = 0; i < pins.length; i += 3) {
    (netsOf[pins[i]] = netsOf[pins[i]] || []).push(n);
    lowX = Math.min(lowX, pins[i + 1]); highX = Math.max(highX, pins[i + 1]);
    lowY = Math.min(lowY, pins[i + 2]); highY = Math.max(highY, pins[i + 2]);
  }
  var length = pins.length > 3 ? (highX - lowX) + (highY - lowY) : 0;
  netLength.push(length);
  totalLength += length;
});
function shareOf(block) {
  if (!(totalLength > 0)) return null;
  var sum = 0;
  var seen = {};
  (netsOf[block] || []).forEach(function (n) { if (!seen[n]) { seen[n] = true; sum += netLength[n]; } });
  return sum / totalLength;
}

// A panel draws one layout; its view box is zoomed and panned by wheel and drag.
function Panel(svg, withExtras) {
  this.svg = svg;
  this.withExtras = withExtras;
  this.layout = null;
  var panel = this;
  svg.addEventListener('wheel', function (event) {
    event.preventDefault();
    var box = panel.view;
    var rect = svg.getBoundingClientRect();
    var fx = (event.clientX - rect.left) / rect.width, fy = (event.clientY - rect.top) / rect.height;
    var factor = event.deltaY > 0 ? 1.25 : 0.8;
    var w = box[2] * factor, h = box[3] * factor;
    panel.setView([box[0] + (box[2] - w) * fx, box[1] + (box[3] - h) * fy, w, h]);
  }, {passive: false});
  var drag = null;
  svg.addEventListener('mousedown', function (event) { drag = [event.clientX, event.clientY, panel.view.slice(), false]; });
  window.addEventListener('mousemove', function (event) {
    if (!drag) return;
    var rect = svg.getBoundingClientRect();
    var scale = Math.max(drag[2][2] / rect.width, drag[2][3] / rect.height);
    var dx = event.clientX - drag[0], dy = event.clientY - drag[1];
    if (Math.abs(dx) + Math.abs(dy) > 3) drag[3] = true;
    panel.setView([drag[2][0] - dx * scale, drag[2][1] - dy * scale, drag[2][2], drag[2][3]]);
  });
  window.addEventListener('mouseup', function () { setTimeout(function () { drag = null; }, 0); });
  svg.addEventListener('click', function (event) {
    if (drag && drag[3]) return;
    var name = event.target.getAttribute('data-name') || event.target.getAttribute('data-terminal');
    select(name === null ? null : Number(event.target.getAttribute('data-block')));
  });
  svg.addEventListener('mousemove', function (event) { showTip(panel, event); });
  svg.addEventListener('mouseleave', function () { $('tip').style.display = 'none'; });
}
Panel.prototype.box = function () {
  var l = this.layout, low = [0, 0], high = [l.w, l.h];
  if (data.outline) { high[0] = Math.max(high[0], data.outline[0]); high[1] = Math.max(high[1], data.outline[1]); }
  if (this.withExtras) {
    for (var i = 0; i < data.terminals.length; i += 3) {
      low[0] = Math.min(low[0], data.terminals[i + 1]); low[1] = Math.min(low[1], data.terminals[i + 2]);
      high[0] = Math.max(high[0], data.terminals[i + 1]); high[1] = Math.max(high[1], data.terminals[i + 2]);
    }
  }
  var margin = 0.03 * Math.max(high[0] - low[0], high[1] - low[1]) || 1;
  return [low[0] - margin, -high[1] - margin, high[0] - low[0] + 2 * margin, high[1] - low[1] + 2 * margin];
};
Panel.prototype.setView = function (view) {
  this.view = view;
  this.svg.setAttribute('viewBox', view.join(' '));
  // A label shows where it is at least 7 pixels high on the screen.
  var rect = this.svg.getBoundingClientRect();
  var pixel = Math.max(view[2] / (rect.width || 1), view[3] / (rect.height || 1));
  var labels = this.svg.querySelectorAll('.label');
  for (var i = 0; i < labels.length; ++i) {
    var size = Number(labels[i].getAttribute('font-size'));
    labels[i].style.display = size / pixel >= 7 ? '' : 'none';
  }
};
Panel.prototype.draw = function (layout, withNets) {
  this.layout = layout;
  this.withNets = withNets;
  var parts = ['<rect class="dead" x="0" y="' + (-layout.h) + '" width="' + layout.w + '" height="' + layout.h + '"/>'];
  var labels = [];
  this.blocks = {};
  for (var i = 0; i < layout.b.length; i += 6) {
    var block = layout.b[i], x = layout.b[i + 1], y = layout.b[i + 2], w = layout.b[i + 3], h = layout.b[i + 4];
    var name = names[block];
    this.blocks[block] = i;
    parts.push('<rect class="block" data-name="' + esc(name) + '" data-block="' + block + '" data-x="' + x + '" data-y="' + y +
      '" x="' + x + '" y="' + (-y - h) + '" width="' + w + '" height="' + h + '" fill="' + COLOURS[(i / 6) % COLOURS.length] + '"/>');
    var size = Math.min(h * 0.4, w * 0.85 / (0.6 * Math.max(1, name.length)));
    labels.push('<text class="label" x="' + (x + w / 2) + '" y="' + (-y - h / 2) + '" font-size="' + size + '">' + esc(name) + '</text>');
  }
  parts.push('<rect class="floorplan-outline" x="0" y="' + (-layout.h) + '" width="' + layout.w + '" height="' + layout.h + '"/>');
  parts = parts.concat(labels);
  if (data.outline) {
    parts.push('<rect class="fixed-outline" x="0" y="' + (-data.outline[1]) + '" width="' + data.outline[0] + '" height="' + data.outline[1] + '"/>');
  }
  parts.push('<g class="nets"></g>');
  if (this.withExtras) {
    var pads = ['<g class="pads">'];
    var side = 0.025 * Math.max(layout.w, layout.h);
    for (var t = 0; t < data.terminals.length; t += 3) {
      var number = data.terminals[t];
      pads.push('<rect class="pad" data-terminal="' + esc(names[number]) + '" data-block="' + number + '" x="' + (data.terminals[t + 1] - side / 2) +
        '" y="' + (-data.terminals[t + 2] - side / 2) + '" width="' + side + '" height="' + side + '"/>');
    }
    parts.push(pads.join('') + '</g>');
  }
  this.svg.innerHTML = parts.join('');
  if (!this.view) this.view = this.box();
  this.setView(this.view);
  applyToggles();
  drawNets();
  markFound();
};

var initial = new Panel($('initial-panel'), false);
var replayPanel = new Panel($('replay-panel'), true);
var selected = null;
var found = null;

function caption(layout, cost) {
  return 'width \u00d7 height ' + fmt(layout.w) + ' \u00d7 ' + fmt(layout.h) + ', cost ' + fmt(cost);
}
function showTip(panel, event) {
  var tip = $('tip');
  var target = event.target;
  var number = target.getAttribute('data-block');
  if (number === null) { tip.style.display = 'none'; return; }
  var lines;
  if (target.getAttribute('data-terminal') !== null) {
    lines = ['terminal ' + names[number]];
  } else {
    var b = panel.layout.b, i = panel.blocks[number];
    var share = panel.withNets ? shareOf(Number(number)) : null;
    lines = [names[number], 'sides ' + fmt(b[i + 3]) + ' \u00d7 ' + fmt(b[i + 4]), 'at (' + fmt(b[i + 1]) + ', ' + fmt(b[i + 2]) + ')',
      b[i + 5] ? 'turned by a quarter turn' : 'as given'];
    if (share !== null) lines.push('wirelength share ' + (100 * share).toFixed(1) + ' %');
  }
  tip.textContent = lines.join('\n');
  tip.style.display = 'block';
  tip.style.left = (event.clientX + 14) + 'px';
  tip.style.top = (event.clientY + 14) + 'px';
}
function select(block) {
  selected = block;
  drawNets();
}
// The lines from the selected block's or terminal's pins to the other pins of each of its nets,
// on the ending floorplan, where the pins are known.
function drawNets() {
  var group = replayPanel.svg.querySelector('.nets');
  if (!group) return;
  var lines = [];
  if (selected !== null && replayPanel.withNets) {
    (netsOf[selected] || []).forEach(function (n) {
      var pins = data.nets[n];
      for (var i = 0; i < pins.length; i += 3) {
        if (pins[i] !== selected) continue;
        for (var k = 0; k < pins.length; k += 3) {
          if (k === i) continue;
          lines.push('<line class="net" x1="' + pins[i + 1] + '" y1="' + (-pins[i + 2]) + '" x2="' + pins[k + 1] + '" y2="' + (-pins[k + 2]) + '"/>');
        }
      }
    });
  }
  group.innerHTML = lines.join('');
  group.setAttribute('data-lines', String(lines.length));
}
function applyToggles() {
  [initial, replayPanel].forEach(function (panel) {
    var svg = panel.svg;
    var pads = svg.querySelector('.pads');
    if (pads) pads.classList.toggle('hidden', !$('show-pads').checked);
    var nets = svg.querySelector('.nets');
    if (nets) nets.classList.toggle('hidden', !$('show-nets').checked);
    var outline = svg.querySelector('.fixed-outline');
    if (outline) outline.classList.toggle('hidden', !$('show-outline').checked);
  });
}
['show-pads', 'show-nets', 'show-outline'].forEach(function (id) { $(id).addEventListener('change', applyToggles); });
$('reset-view').addEventListener('click', function () {
  [initial, replayPanel].forEach(function (panel) { panel.setView(panel.box()); });
});
function markFound() {
  [initial, replayPanel].forEach(function (panel) {
    var rects = panel.svg.querySelectorAll('.found');
    for (var i = 0; i < rects.length; ++i) rects[i].classList.remove('found');
    if (found === null) return;
    var hit = panel.svg.querySelector('[data-block="' + found + '"]');
    if (hit) hit.classList.add('found');
  });
}
$('find').addEventListener('input', function () {
  var wanted = this.value.trim().toLowerCase();
  found = null;
  if (wanted) {
    var exact = names.indexOf(this.value.trim());
    var shown = replayPanel.blocks;
    var terminal = {};
    for (var t = 0; t < data.terminals.length; t += 3) terminal[data.terminals[t]] = true;
    if (exact >= 0 && (shown[exact] !== undefined || terminal[exact])) {
      found = exact;
    } else {
      for (var n = 0; n < names.length && found === null; ++n) {
        if ((shown[n] !== undefined || terminal[n]) && names[n].toLowerCase().indexOf(wanted) === 0) found = n;
      }
    }
  }
  $('found-note').textContent = wanted ? (found === null ? 'no such block' : 'found ' + names[found]) : '';
  if (found !== null) select(found);
  markFound();
});

// The replay: frames of [step, cost, layout]; its last is the ending floorplan.
var slider = $('replay');
var lastStep = data.frames[data.frames.length - 1][0];
slider.setAttribute('max', String(data.frames.length - 1));
function showFrame(index) {
  var frame = data.frames[index];
  var last = index === data.frames.length - 1;
  replayPanel.draw(data.layouts[frame[2]], last);
  $('replay-heading').textContent = last ? 'Ending floorplan' : 'The floorplan the run would report at step ' + frame[0] + ' of ' + lastStep;
  $('replay-caption').textContent = caption(data.layouts[frame[2]], frame[1]);
  slider.setAttribute('data-step', String(frame[0]));
  slider.setAttribute('data-frame', String(index));
  var marker = $('chart').querySelector('.replay-marker');
  if (marker) marker.setAttribute('x1', String(chartX(frame[0]))), marker.setAttribute('x2', String(chartX(frame[0])));
}
slider.addEventListener('input', function () { showFrame(Number(slider.value)); });

// The chart of the run: cost on the left axis, temperature on a logarithmic right axis.
var CHART = {left: 80, right: 1070, top: 30, bottom: 260};
function chartX(step) { return CHART.left + (CHART.right - CHART.left) * (lastStep > 0 ? step / lastStep : 0); }
function chartY(value, axis) { return CHART.bottom - (CHART.bottom - CHART.top) * (value - axis[0]) / (axis[1] - axis[0]); }
function costY(cost) { return chartY(data.axes.log ? Math.log10(cost) : cost, data.axes.cost); }
function drawChart() {
  var parts = ['<rect x="' + CHART.left + '" y="' + CHART.top + '" width="' + (CHART.right - CHART.left) + '" height="' + (CHART.bottom - CHART.top) + '" fill="#fff" stroke="#888"/>'];
  // A search that keeps no course of its steps (the multilevel one) says so, not a bare frame.
  if (!data.curve.length) {
    parts.push('<text id="no-steps" class="axis" x="' + (CHART.left + CHART.right) / 2 + '" y="' + (CHART.top + CHART.bottom) / 2 + '" text-anchor="middle" fill="#555">no steps: this search records none</text>');
    $('chart').innerHTML = parts.join('');
    return;
  }
  var current = [], best = [], temperature = [];
  data.curve.forEach(function (point, i) {
    var x = chartX(point[0]).toFixed(1);
    if (point[6]) {
      var from = i > 0 ? chartX(data.curve[i - 1][0]) : CHART.left;
      parts.push('<rect x="' + from.toFixed(1) + '" y="' + CHART.top + '" width="' + Math.max(0.5, chartX(point[0]) - from).toFixed(1) + '" height="' + (CHART.bottom - CHART.top) + '" fill="#fde68a" fill-opacity="0.45"/>');
    }
    if (point[1] !== null) current.push(x + ',' + costY(point[2]).toFixed(1), x + ',' + costY(point[1]).toFixed(1));
    if (point[3] !== null && point[3] > 0 || (point[3] !== null && !data.axes.log)) best.push(x + ',' + costY(point[3]).toFixed(1));
    if (point[4] > 0) temperature.push(x + ',' + chartY(Math.log10(point[5]), data.axes.temperature).toFixed(1), x + ',' + chartY(Math.log10(point[4]), data.axes.temperature).toFixed(1));
  });
  data.stages.forEach(function (step) {
    parts.push('<line x1="' + chartX(step).toFixed(1) + '" x2="' + chartX(step).toFixed(1) + '" y1="' + CHART.bottom + '" y2="' + (CHART.bottom - 6) + '" stroke="#999"/>');
  });
  parts.push('<polyline fill="none" stroke="#1d4ed8" stroke-width="1" points="' + current.join(' ') + '"/>');
  parts.push('<polyline fill="none" stroke="#15803d" stroke-width="1.6" points="' + best.join(' ') + '"/>');
  parts.push('<polyline fill="none" stroke="#dc2626" stroke-width="1.2" stroke-dasharray="5 3" points="' + temperature.join(' ') + '"/>');
  function decades(axis, x, anchor, colour) {
    var low = Math.ceil(axis[0]), high = Math.floor(axis[1]), every = Math.max(1, Math.floor((high - low + 5) / 6));
    for (var e = low; e <= high; e += every) {
      parts.push('<text class="axis" x="' + x + '" y="' + (chartY(e, axis) + 4).toFixed(1) + '" text-anchor="' + anchor + '" fill="' + colour + '">1e' + e + '</text>');
    }
  }
  if (data.axes.log) {
    decades(data.axes.cost, CHART.left - 6, 'end', '#1d4ed8');
  } else {
    var span = data.axes.cost[1] - data.axes.cost[0], spacing = Math.pow(10, Math.floor(Math.log10(span / 5)));
    if (span / spacing > 12) spacing *= span / spacing > 25 ? 5 : 2;
    for (var v = Math.ceil(data.axes.cost[0] / spacing) * spacing; v <= data.axes.cost[1]; v += spacing) {
      parts.push('<text class="axis" x="' + (CHART.left - 6) + '" y="' + (chartY(v, data.axes.cost) + 4).toFixed(1) + '" text-anchor="end" fill="#1d4ed8">' + fmt(v) + '</text>');
    }
  }
  decades(data.axes.temperature, CHART.right + 6, 'start', '#dc2626');
  parts.push('<text class="axis" x="' + CHART.left + '" y="' + (CHART.top - 8) + '" fill="#1d4ed8">\u2014 current ' + (data.weighted ? 'cost' : 'area') + (data.axes.log ? ' (logarithmic)' : '') + '</text>');
  parts.push('<text class="axis" x="' + (CHART.left + 200) + '" y="' + (CHART.top - 8) + '" fill="#15803d">\u2014 best</text>');
  parts.push('<text class="axis" x="' + (CHART.left + 280) + '" y="' + (CHART.top - 8) + '" fill="#92400e">' + (data.stages.length ? '| stage boundaries' : '') + (data.curve.some(function (p) { return p[6]; }) ? ';  shaded: packing into the outline' : '') + '</text>');
  parts.push('<text class="axis" x="' + CHART.right + '" y="' + (CHART.top - 8) + '" text-anchor="end" fill="#dc2626">- - temperature (logarithmic)</text>');
  parts.push('<text class="axis" x="' + CHART.left + '" y="' + (CHART.bottom + 16) + '">0</text><text class="axis" x="' + CHART.right + '" y="' + (CHART.bottom + 16) + '" text-anchor="end">step ' + lastStep + '</text>');
  parts.push('<line class="replay-marker" x1="0" x2="0" y1="' + CHART.top + '" y2="' + CHART.bottom + '" stroke="#000" stroke-width="1.5"/>');
  $('chart').innerHTML = parts.join('');
}

// The starts: a table sortable by any column, the reported start marked, and a chart of the
// cost by which it was chosen.
function drawStarts() {
  if (!data.starts.length) return;
  $('starts-section').classList.remove('hidden');
  var reportedSeed = data.starts[data.reported][0];
  var body = $('starts').querySelector('tbody');
  function fill(order) {
    body.innerHTML = order.map(function (start) {
      var mark = start[0] === reportedSeed;
      return '<tr data-seed="' + start[0] + '"' + (mark ? ' class="reported" data-reported="1"' : '') + '><td>' + (mark ? '\u2605 ' : '') + start[0] + '</td><td>' + fmt(start[1]) + '</td><td>' + fmt(start[2]) +
        '</td><td>' + fmt(start[3]) + '</td><td>' + (start[4] ? 'yes' : 'no') + '</td><td>' + start[5].toFixed(3) + '</td></tr>';
    }).join('');
  }
  var sortKey = 0, ascending = true;
  function sortBy(key) {
    ascending = key === sortKey ? !ascending : true;
    sortKey = key;
    var order = data.starts.slice().sort(function (a, b) {
      var x = a[key] === null ? Infinity : Number(a[key]), y = b[key] === null ? Infinity : Number(b[key]);
      return (x - y) * (ascending ? 1 : -1) || a[0] - b[0];
    });
    fill(order);
    $('starts').setAttribute('data-sorted', key + (ascending ? '+' : '-'));
  }
  var heads = $('starts').querySelectorAll('th');
  for (var i = 0; i < heads.length; ++i) heads[i].addEventListener('click', function () { sortBy(Number(this.getAttribute('data-key'))); });
  sortKey = -1;
  sortBy(hash.sort === undefined ? 0 : Number(hash.sort));
  var costs = data.starts.map(function (s) { return s[1]; }).filter(function (c) { return c !== null; });
  var low = Math.min.apply(null, costs), high = Math.max.apply(null, costs);
  var margin = (high - low) * 0.08 || Math.abs(high) * 1e-6 || 1;
  var axis = [low - margin, high + margin], top = 30, bottom = 160;
  var parts = ['<rect x="' + CHART.left + '" y="' + top + '" width="' + (CHART.right - CHART.left) + '" height="' + (bottom - top) + '" fill="#fff" stroke="#888"/>'];
  var count = data.starts.length;
  data.starts.forEach(function (start, i) {
    if (start[1] === null) return;
    var x = CHART.left + (CHART.right - CHART.left) * (i + 0.5) / count;
    var y = bottom - (bottom - top) * (start[1] - axis[0]) / (axis[1] - axis[0]);
    var mark = i === data.reported;
    parts.push('<circle cx="' + x.toFixed(1) + '" cy="' + y.toFixed(1) + '" r="' + (mark ? 6 : 3.5) + '" fill="' + (mark ? '#15803d' : start[4] ? '#1d4ed8' : '#fff') + '" stroke="' + (start[4] ? '#000' : '#c1121f') + '"' + (mark ? ' data-reported="1"' : '') + '/>');
  });
  parts.push('<text class="axis" x="' + (CHART.left - 6) + '" y="' + (top + 4) + '" text-anchor="end">' + fmt(axis[1]) + '</text>');
  parts.push('<text class="axis" x="' + (CHART.left - 6) + '" y="' + (bottom + 4) + '" text-anchor="end">' + fmt(axis[0]) + '</text>');
  parts.push('<text class="axis" x="' + CHART.left + '" y="' + (top - 8) + '" fill="#1d4ed8">\u25cf the cost that chose the reported start' + (data.weighted ? ' (weighted, over the starts\u2019 shared means)' : '') + ', seeds ' + data.starts[0][0] + ' to ' + data.starts[count - 1][0] + '</text>');
  parts.push('<text class="axis" x="' + CHART.right + '" y="' + (top - 8) + '" text-anchor="end" fill="#15803d">\u25cf reported: seed ' + reportedSeed + '</text>');
  $('starts-chart').innerHTML = parts.join('');
}

drawChart();
initial.draw(data.layouts[data.frames[0][2]], false);
$('initial-caption').textContent = caption(data.layouts[data.frames[0][2]], data.frames[0][1]);
var first = hash.frame === undefined ? data.frames.length - 1 : Math.max(0, Math.min(data.frames.length - 1, Number(hash.frame)));
slider.value = String(first);
showFrame(first);
if (hash.select !== undefined) select(names.indexOf(hash.select));
drawStarts();
status.setAttribute('data-frames', String(data.frames.length));
status.setAttribute('data-first-step', String(data.frames[0][0]));
status.setAttribute('data-last-step', String(lastStep));
status.setAttribute('data-ready', '1');
}());
//]]></script>
)page";

}  // namespace floorplan

#endif  // FLOORPLAN_HTML_PAGE_H_
