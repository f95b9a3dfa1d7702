#include "floorplan.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

#include "chunk_pool.h"

namespace floorplan {

static_assert(alignof(node) <= CHUNK_GRAIN && alignof(tree) <= CHUNK_GRAIN);

// What a vertex and a record take of a chunk; a chunk has room for the most that one placement
// takes.
constexpr std::size_t VERTEX_BYTES = rounded(sizeof(tree));
constexpr std::size_t RECORD_BYTES = rounded(sizeof(node));
static_assert(rounded(sizeof(chunk_header)) + 2 * VERTEX_BYTES + RECORD_BYTES <= CHUNK_BYTES);

// Vertices and records are made front to back in the chunks of their tree and never released
// one by one: they hold nothing to release, so the whole tree goes with its chunks. This object
// sits at the front of the tree's first chunk.
struct tree::storage {
  chunk_header* chunks;  // newest first; the last of them holds this object
  unsigned char* top;    // the next free byte of the newest chunk
  unsigned char* end;    // one past the newest chunk

  static storage* make() {
    chunk_header* chunk = take_chunk();
    chunk->next = nullptr;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(chunk) + rounded(sizeof(chunk_header));
    auto* room = new (bytes) storage{chunk, bytes + rounded(sizeof(storage)),
                                     reinterpret_cast<unsigned char*>(chunk) + CHUNK_BYTES};
    return room;
  }

  static void release(storage* room) noexcept {
    chunk_header* chunk = room->chunks;
    // The chunk holding `room` is the last one given back.
    while (chunk != nullptr) {
      chunk_header* next = chunk->next;
      give_chunk(chunk);
      chunk = next;
    }
  }

  // `size` bytes at the top, in a new chunk when the newest has less room left.
  [[gnu::always_inline]] unsigned char* reserve(std::size_t size) {
    if (static_cast<std::size_t>(end - top) < size) add_chunk();
    unsigned char* start = top;
    top += size;
    return start;
  }

  void add_chunk() {
    chunk_header* chunk = take_chunk();
    chunk->next = chunks;
    chunks = chunk;
    top = reinterpret_cast<unsigned char*>(chunk) + rounded(sizeof(chunk_header));
    end = reinterpret_cast<unsigned char*>(chunk) + CHUNK_BYTES;
  }
};

tree::~tree() {
  if (owns_storage_) storage::release(storage_);
}

tree::storage& tree::room() {
  if (storage_ == nullptr) {
    storage_ = storage::make();
    owns_storage_ = true;
  }
  return *storage_;
}

void node::set(char module_name, long double module_ratio, long double module_area) {
  name = module_name;
  ratio = module_ratio;
  area = module_area;
  const long double quotient = area / ratio;
  y[0] = std::sqrt(quotient);
  // The width comes from dividing the area, not from ratio * height: the two can differ in the
  // last place. Neither makes width * height give the area back exactly every time.
  x[0] = area / y[0];
  swap(0);
}

void node::swap(int i) {
  assert(i >= 0 && i <= 2);
  x[i + 1] = y[i];
  y[i + 1] = x[i];
}

node& module_table::add() {
  if (size() >= CAPACITY) {
    throw std::length_error("module_table::add: the table is full (" + std::to_string(CAPACITY) +
                            " modules)");
  }
  records_.push_back(std::make_unique<node>());
  node* record = records_.back().get();
  slots_[records_.size() - 1] = record;
  return *record;
}

node* find_module(node* const* modules, char name) {
  // The scan goes on past a match, so the last module of a repeated name wins.
  node* found = nullptr;
  for (node* const* slot = modules; *slot != nullptr; ++slot) {
    if ((*slot)->name == name) found = *slot;
  }
  return found;
}

namespace {

// The expression as far as the walks read it: up to its first zero character.
std::size_t walked_length(const std::string& expression) { return std::strlen(expression.c_str()); }

[[noreturn]] void refuse(const std::string& expression, const std::string& fault) {
  throw std::invalid_argument("create_tree: expression \"" + expression + "\" " + fault);
}

// Refuses anything that is not a postfix expression with its outermost operator last: for
// those the construction would find no place for a character and restart without end, or
// leave cuts with empty children.
void check_expression(const std::string& expression, std::size_t length) {
  if (length == 0) refuse(expression, "is empty");
  const std::size_t marked = expression.find(EMPTY_MARK);
  if (marked < length) {
    refuse(expression, "holds the empty-vertex mark (character code 127) at position " +
                           std::to_string(marked));
  }
  const topology_balance scanned = scan_balance(expression, length);
  if (scanned.unbalanced < length) {
    refuse(expression, "has too few operands for the operator at position " +
                           std::to_string(scanned.unbalanced));
  }
  if (!is_cut_operator(expression[length - 1])) {
    refuse(expression, std::string("ends with the module name '") + expression[length - 1] +
                           "', not with an operator");
  }
  // Names and operators add up to `length`, and the names exceed the operators by the surplus.
  if (scanned.surplus != 1) {
    const std::size_t operators = (length - static_cast<std::size_t>(scanned.surplus)) / 2;
    refuse(expression, "has too many operands: " + std::to_string(length - operators) + " for " +
                           std::to_string(operators) + " operators");
  }
}

// Refuses a tree that no valid expression with an operator builds, since evaluating it would
// follow a missing record.
void check_evaluable(const tree* root) {
  if (!is_cut_operator(root->type)) {
    throw std::invalid_argument("cost: the root is not a cut vertex but '" +
                                std::string(1, root->type) + "'");
  }
  // Depth first over the cuts; a tree as deep as its expression is long may need more room than
  // the array.
  std::array<const tree*, 64> nearby;  // written before it is read
  std::vector<const tree*> further;
  std::size_t count = 0;
  nearby[count++] = root;
  while (count > 0) {
    const tree* vertex =
        count <= nearby.size() ? nearby[count - 1] : further[count - 1 - nearby.size()];
    --count;
    if (count >= nearby.size()) further.pop_back();
    for (const tree* child : {vertex->left, vertex->right}) {
      if (child == nullptr || child->type == EMPTY_MARK) {
        throw std::invalid_argument("cost: the cut vertex '" + std::string(1, vertex->type) +
                                    "' at level " + std::to_string(vertex->level) +
                                    " has an empty child");
      }
      if (!is_cut_operator(child->type)) continue;
      if (count < nearby.size()) {
        nearby[count] = child;
      } else {
        further.push_back(child);
      }
      ++count;
    }
  }
}

}  // namespace

slot_shape combined_shape(char cut, const node& first, int i, const node& second, int j) {
  // std::max compares, so a NaN as its first argument flows on into the shape.
  if (cut == 'H') return {std::max(first.x[i], second.x[j]), first.y[i] + second.y[j]};
  return {first.x[i] + second.x[j], std::max(first.y[i], second.y[j])};
}

bool offer_shape(long double& width, long double& height, const slot_shape& candidate) {
  // A NaN fails every comparison.
  if (width == 0 || (width >= candidate.width && height >= candidate.height)) {
    width = candidate.width;
    height = candidate.height;
    return true;
  }
  return false;
}

void tree::set(int character, int depth, node* const* modules) {
  const auto placed = static_cast<char>(character);
  place(placed, depth, is_cut_operator(placed) ? nullptr : find_module(modules, placed), room());
}

// Inlined into the construction walk, which places every character: as a call, about a quarter
// of the cost of placing went to the call itself.
[[gnu::always_inline]] inline void tree::place(char character, int depth, node* module,
                                               storage& room) {
  assert(type == EMPTY_MARK && right == nullptr);
  type = character;
  level = depth;
  // Leaves are never entered and never evaluated.
  enterable_ = is_cut_operator(character);
  awaits_evaluation_ = enterable_;
  // Default-initialized rather than value-initialized: the members' initializers set every
  // field, and zeroing the storage first would be wasted.
  unsigned char* children = room.reserve(2 * VERTEX_BYTES);
  left = new (children) tree;
  left->storage_ = &room;
  right = new (children + VERTEX_BYTES) tree;
  right->storage_ = &room;
  block = module != nullptr ? module : new (room.reserve(RECORD_BYTES)) node;
}

namespace {

// A long double's value as integers: its 64-bit significand, then its sign and exponent. The six
// padding bytes of its storage are no part of it.
struct value_bits {
  std::uint64_t significand;
  std::uint16_t sign_exponent;
};

value_bits bits_of(const long double& value) {
  static_assert(std::numeric_limits<long double>::digits == 64, "a 64-bit significand first");
  value_bits bits{};
  std::memcpy(&bits.significand, &value, sizeof bits.significand);
  std::memcpy(&bits.sign_exponent, reinterpret_cast<const char*>(&value) + sizeof bits.significand,
              sizeof bits.sign_exponent);
  return bits;
}

bool operator==(const value_bits& a, const value_bits& b) {
  return a.significand == b.significand && a.sign_exponent == b.sign_exponent;
}

// Exactly the values that compare equal to zero: either sign, every bit of the value zero.
bool is_zero(const value_bits& bits) {
  return bits.significand == 0 && (bits.sign_exponent & 0x7fffU) == 0;
}

bool equal_slots(const node& record) {
  const value_bits width = bits_of(record.x[0]);
  const value_bits height = bits_of(record.y[0]);
  for (int k = 1; k < 4; ++k) {
    if (!(bits_of(record.x[k]) == width) || !(bits_of(record.y[k]) == height)) return false;
  }
  return true;
}

// The two kinds of record that trees hold, and what is left.
enum class record_kind {
  equal,   // four equal slots, as a cut's record after evaluation
  module,  // slots 2 and 3 empty, as a module's record
  other,
};

// `filled` says that the record is known to hold four equal slots.
[[gnu::always_inline]] inline record_kind kind_of(const node& record, bool filled) {
  if (filled) return record_kind::equal;
  if (is_zero(bits_of(record.x[2])) && is_zero(bits_of(record.x[3]))) return record_kind::module;
  return equal_slots(record) ? record_kind::equal : record_kind::other;
}

// Offers the combination of slot i of the first child and slot j of the second to one held
// shape, as the rule does: not at all when either slot is empty. Returns whether it was taken.
[[gnu::always_inline]] inline bool offer(long double& width, long double& height, char cut,
                                         const node& first, int i, const node& second, int j) {
  if (first.x[i] == 0 || second.x[j] == 0) return false;
  return offer_shape(width, height, combined_shape(cut, first, i, second, j));
}

// Offers a, the combination of slot first_i of the first child with slot second_i of the
// second, then b, that of slots first_j and second_j, in up to `rounds` rounds, and stops early
// once the held shape is one that a further round leaves as it is. Returns whether it ends on
// such a shape.
//
// A round that takes a, as an empty slot always does, ends on one. If b was then refused, the
// slot holds a: offered again, a is taken as it is or refused (a not-a-number), and b is
// refused as before. If b was taken, the slot holds b: offered a, it refuses it, or takes it
// and then b again by the same test as before; offered b right after itself, it keeps it. An
// empty slot to which a is not offered (an empty child slot) holds b, or nothing, after the
// round, and the next offers it only b, right after itself. Any other round ends on such a
// shape when it leaves the held shape as it was.
[[gnu::always_inline]] inline bool offer_in_rounds(long double& width, long double& height,
                                                   char cut, const node& first, int first_i,
                                                   int first_j, const node& second, int second_i,
                                                   int second_j, int rounds) {
  const bool from_empty = is_zero(bits_of(width));
  for (int round = 0; round < rounds; ++round) {
    const value_bits width_before = bits_of(width);
    const value_bits height_before = bits_of(height);
    const bool took_first = offer(width, height, cut, first, first_i, second, second_i);
    offer(width, height, cut, first, first_j, second, second_j);
    if (round == 0 && (from_empty || took_first)) return true;
    if (bits_of(width) == width_before && bits_of(height) == height_before) return true;
  }
  return false;
}

std::atomic<std::uint64_t> last_evaluation{0};

}  // namespace

std::uint64_t tree::new_evaluation() { return last_evaluation.fetch_add(1) + 1; }

void tree::cost() { combine(new_evaluation()); }

// Not const although it could be: it writes this vertex's shape through `block`.
bool tree::combine(std::uint64_t evaluation) {  // NOLINT(readability-make-member-function-const)
  assert(is_cut_operator(type) && left->block != nullptr && right->block != nullptr);
  const node& first = *left->block;
  const node& second = *right->block;
  node& own = *block;

  // Slots that differ apply the rule each for itself, pair by pair.
  if (filled_ != evaluation && !equal_slots(own)) {
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) {
        if (first.x[i] == 0 || second.x[j] == 0) continue;
        const slot_shape candidate = combined_shape(type, first, i, second, j);
        for (int k = 0; k < 4; ++k) offer_shape(own.x[k], own.y[k], candidate);
      }
    }
    return false;
  }

  // Four equal slots see the same shapes under the same rule, so they stay equal: one held shape
  // stands for all four. They are equal whenever the vertex holds what evaluation wrote.
  //
  // The pairs come as i = 0 to 3 of the first child, j = 0 to 3 of the second, and a shape
  // offered again right after itself changes nothing: if it was taken it is held, and is taken
  // again or, holding a not-a-number, refused; if it was refused, the same held shape refuses
  // it again. So a child of four equal slots, whose pairs repeat one shape in a row, offers it
  // once; a module's empty slots 2 and 3 give nothing.
  long double width = own.x[0];
  long double height = own.y[0];
  const record_kind first_kind = kind_of(first, left->filled_ == evaluation);
  const record_kind second_kind = kind_of(second, right->filled_ == evaluation);
  bool settled = false;
  if (first_kind == record_kind::other || second_kind == record_kind::other) {
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) offer(width, height, type, first, i, second, j);
    }
  } else if (first_kind == record_kind::equal && second_kind == record_kind::equal) {
    // One shape, and evaluating this vertex again offers it right after itself.
    offer(width, height, type, first, 0, second, 0);
    settled = true;
  } else if (second_kind == record_kind::equal) {
    // A module over four equal slots: two shapes, each repeated in a row; evaluating again
    // offers the two again, as a second round.
    settled = offer_in_rounds(width, height, type, first, 0, 1, second, 0, 0, 1);
  } else if (first_kind == record_kind::equal) {
    // Four equal slots over a module: each i offers the module's two orientations, so the same
    // two shapes come four rounds over.
    settled = offer_in_rounds(width, height, type, first, 0, 0, second, 0, 1, 4);
  } else {
    for (int i = 0; i < 2; ++i) {
      for (int j = 0; j < 2; ++j) offer(width, height, type, first, i, second, j);
    }
  }
  own.x.fill(width);
  own.y.fill(height);
  filled_ = evaluation;
  return settled;
}

namespace {

// The record that each name's leaves take, the last of that name in the table, found in one scan
// of the table per tree instead of one per leaf.
class module_index {
 public:
  explicit module_index(node* const* modules) {
    for (node* const* slot = modules; *slot != nullptr; ++slot) {
      const auto code = static_cast<unsigned char>((*slot)->name);
      present_[code / 64] |= std::uint64_t{1} << (code % 64);
      record_[code] = *slot;
    }
  }

  [[nodiscard]] node* find(char name) const {
    const auto code = static_cast<unsigned char>(name);
    return ((present_[code / 64] >> (code % 64)) & 1) != 0 ? record_[code] : nullptr;
  }

 private:
  std::array<std::uint64_t, 4> present_{};
  std::array<node*, 256> record_;  // read only for the names that present_ holds
};

}  // namespace

// The expression is taken by value, as the tree's users have always called it.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
void create_tree(tree* root, std::string expression, node* const* modules) {
  build_tree(root, expression, modules);
}

void build_tree(tree* root, const std::string& expression, node* const* modules) {
  if (root == nullptr) throw std::invalid_argument("create_tree: the root is null");
  if (root->type != EMPTY_MARK || root->right != nullptr) {
    throw std::invalid_argument("create_tree: the root already holds a tree");
  }
  const std::size_t length = walked_length(expression);
  check_expression(expression, length);
  const module_index index(modules);

  // Read backwards, a postfix expression is its tree in pre-order, right operand first; each
  // character goes to the first free place of that order. The walk keeps no stack: a vertex
  // with no free place below it is marked full, and the search starts over from the root.
  // The first character is the root. Each step of the walk looks at the children: it places the
  // character in the first free one, right before left, or goes down into a cut not found full.
  // Every vertex is placed by this walk, so a child's level is its parent's plus one.
  tree::storage& room = root->room();
  const auto place = [&index, &room](tree* vertex, char character, int depth) {
    vertex->place(character, depth, is_cut_operator(character) ? nullptr : index.find(character),
                  room);
  };
  place(root, expression[length - 1], 0);
  for (std::size_t position = length - 1; position-- > 0;) {
    const char character = expression[position];
    tree* vertex = root;
    for (;;) {
      tree* child = vertex->right;
      if (!child->enterable_) {
        child = vertex->left;
        if (!child->enterable_) {
          assert(vertex != root && "a checked expression always has a free place");
          vertex->status = STATUS_FULL;
          vertex->enterable_ = false;
          vertex = root;
          continue;
        }
      }
      if (child->type == EMPTY_MARK) {
        place(child, character, vertex->level + 1);
        break;
      }
      vertex = child;
    }
  }
  root->built_whole_ = true;
}

namespace {

struct slots_copy {
  std::array<long double, 4> x;
  std::array<long double, 4> y;
};

bool same_slots(const slots_copy& before, const node& record) {
  for (int k = 0; k < 4; ++k) {
    if (!(bits_of(before.x[k]) == bits_of(record.x[k])) ||
        !(bits_of(before.y[k]) == bits_of(record.y[k]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

// The expression is taken by value, as create_tree takes it.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
void cost(tree* root, std::string expression, node* const* /*modules*/) {
  evaluate_tree(root, expression);
}

// Only the expression's length is used.
void evaluate_tree(tree* root, const std::string& expression) {
  if (root == nullptr) throw std::invalid_argument("cost: the root is null");
  // A checked expression gives a cut at the root and two placed children under every cut.
  if (!root->built_whole_) check_evaluable(root);
  // Each pass descends, right child first, to a cut whose cut children are all evaluated and
  // evaluates it: post-order with the right subtree first, the root last.
  const std::size_t passes = walked_length(expression);
  const std::uint64_t evaluation = tree::new_evaluation();
  for (std::size_t pass = 0; pass < passes; ++pass) {
    tree* vertex = root;
    for (;;) {
      if (vertex->right->awaits_evaluation_) {
        vertex = vertex->right;
      } else if (vertex->left->awaits_evaluation_) {
        vertex = vertex->left;
      } else {
        break;
      }
    }
    vertex->status = STATUS_EVALUATED;
    vertex->awaits_evaluation_ = false;
    const bool settled = vertex->combine(evaluation);
    if (vertex != root) continue;
    // Every cut is done, so each pass that remains evaluates the root again, over children that
    // no longer change. Once one of them leaves the root's slots as they were, so would all the
    // others: they are skipped. When combine() says so, even the first of them would.
    if (settled) return;
    for (++pass; pass < passes; ++pass) {
      const slots_copy before{root->block->x, root->block->y};
      root->combine(evaluation);
      if (same_slots(before, *root->block)) break;
    }
    return;
  }
}

}  // namespace floorplan
