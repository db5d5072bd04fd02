// The page's per-day calls on the core's plain exports (see the end of bindings.cpp). This runs
// inside the module's own code, after it, so it reads the memory's current view (HEAPU8 changes
// when the memory grows) and the module's own UTF-8 helpers, and every caller of the module — the
// page's wrapper, the node checks, the measurements — takes the same path.
var leanArgumentsAt = 0;
var leanArgumentsRoom = 0;
var leanLengthAt = 0;

// Writes a text as UTF-8 at `offset` bytes into the argument buffer and answers its length.
// The dates the views pass are ASCII, written here byte by byte as they are read; any other text
// is encoded as embind encodes it, so that an error quoting it reads the same.
function leanPut(text, offset) {
  if (typeof text != "string") throwBindingError("Cannot pass non-string to std::string");
  var length = text.length;
  if (offset + length + 1 <= leanArgumentsRoom) {
    var heap = HEAPU8;
    var start = leanArgumentsAt + offset;
    var i = 0;
    for (; i < length; ++i) {
      var code = text.charCodeAt(i);
      if (code > 127) break;
      heap[start + i] = code;
    }
    if (i === length) return length;
  }
  var bytes = lengthBytesUTF8(text);
  if (offset + bytes + 1 > leanArgumentsRoom) {
    leanArgumentsRoom = Math.max(64, offset + bytes + 1);
    leanArgumentsAt = _zm_argument_buffer(leanArgumentsRoom) >>> 0;
  }
  stringToUTF8(text, leanArgumentsAt + offset, bytes + 1);
  return bytes;
}

// Views of the answer's bytes by their count, while the answer stays at one place in one memory:
// making a view costs a third of decoding the text it views, and answers of one length recur.
var leanViews = [];
var leanViewsAt = 0;
var leanViewsHeap = null;
var kLeanViewedLengths = 1024;

// The answer left at `at`, decoded once over its known length.
function leanAnswer(at) {
  at >>>= 0;
  if (leanLengthAt === 0) leanLengthAt = _zm_answer_length();
  var length = HEAPU32[leanLengthAt >> 2];
  // The writer escapes every control character, so the text holds no NUL to stop at; a short
  // text is quicker decoded in JavaScript.
  if (!UTF8Decoder || length <= 16) return UTF8ToString(at, length);
  if (length >= kLeanViewedLengths) return UTF8Decoder.decode(HEAPU8.subarray(at, at + length));
  // The memory's growth gives HEAPU8 a new buffer, and a longer answer may move the text.
  if (at !== leanViewsAt || HEAPU8 !== leanViewsHeap) {
    leanViews = new Array(kLeanViewedLengths);
    leanViewsAt = at;
    leanViewsHeap = HEAPU8;
  }
  var view = leanViews[length];
  if (view === undefined) view = leanViews[length] = HEAPU8.subarray(at, at + length);
  return UTF8Decoder.decode(view);
}

function leanArity(name, given, expected) {
  if (given !== expected) {
    throwBindingError("function " + name + " called with " + given + " arguments, expected " + expected + " args!");
  }
}

// Today is the configured zone's date at the clock's reading of this call, as todayIso reads it.
Module["dayRecordOf"] = function dayRecordOf(day) {
  leanArity("dayRecordOf", arguments.length, 1);
  var length = leanPut(day, 0);
  return leanAnswer(_zm_day_record(length, Date.now()));
};

Module["dayRecordWithToday"] = function dayRecordWithToday(day, today) {
  leanArity("dayRecordWithToday", arguments.length, 2);
  var dayLength = leanPut(day, 0);
  var todayLength = leanPut(today, dayLength);
  return leanAnswer(_zm_day_record_with_today(dayLength, todayLength));
};
