#include "engine/full/translate.h"

#include <algorithm>
#include <unordered_set>

#include "engine/full/constants.h"
#include "engine/full/parser.h"
#include "engine/full/preprocess.h"
#include "engine/text.h"

namespace c2e::full {
namespace {

// The bytes reserved for a line of E before it is written.
constexpr std::size_t kLineRoom = 256;

bool SameShape(const Binding& a, const CType& type, const Declarator& d,
               std::string_view dims, std::string_view name_a, std::string_view name_b) {
  return a.type.base == type.base && a.type.is_static == type.is_static &&
         a.pointers == d.pointers && a.reference == d.reference &&
         a.is_array == (d.dims_count > 0) && a.dims == dims && name_a == name_b;
}

// Names that WriteName gives a meaning of their own when no variable has
// them, C's words that E would take for a C text left untranslated, and
// E's own words.
bool IsReservedName(std::string_view name) {
  static constexpr std::string_view kWords[] = {"true", "false", "TRUE", "FALSE", "NULL",
                                                "nullptr", "bool"};
  for (const std::string_view word : kWords) {
    if (name == word) return true;
  }
  if (IsEWord(name)) return true;
  // The library's constants are upper case: most names are spared the search.
  return name.front() >= 'A' && name.front() <= 'Z' && FindLibraryConstant(name) != nullptr;
}

}  // namespace

Translator::Translator(std::string_view source, const Tree& tree, Writer& writer,
                       Workspace& workspace)
    : source_(source), tokens_(workspace.tokens), tree_(tree), writer_(writer),
      macros_(workspace.macros),
      expr_binding_(workspace.expr_binding), kind_cache_(workspace.kind_cache),
      value_base_cache_(workspace.value_base_cache), unsigned_cache_(workspace.unsigned_cache),
      declarator_binding_(workspace.declarator_binding), use_lists_(workspace.use_lists),
      pointers_(source, workspace.tokens, tree, expr_binding_, declarator_binding_) {
  FillPool(expr_binding_, tree.exprs.size(), kNone);
  FillPool(kind_cache_, tree.exprs.size(), kUnknownKind);
  FillPool(value_base_cache_, tree.exprs.size(), kUnknownKind);
  FillPool(unsigned_cache_, tree.exprs.size(), kUnknownKind);
  FillPool(declarator_binding_, tree.declarators.size(), kNone);
  if (tree.exprs.size() > kPrefetchDistance) {
    prefetch_limit_ = static_cast<NodeId>(tree.exprs.size() - kPrefetchDistance);
  }
  for (const CType& type : tree.types) has_unsigned_cast_ |= type.base == BaseType::kUnsigned;
}

// --- resolving names --------------------------------------------------------

void Translator::OpenScope() { scopes_.emplace_back(); }

void Translator::CloseScope() {
  for (std::string_view name : scopes_.back()) visible_[name].pop_back();
  scopes_.pop_back();
}

std::uint32_t Translator::Declare(const CType& type, const Declarator& d, bool is_param) {
  if (d.name_token == kNone) return kNone;
  const std::string_view name = Text(d.name_token);
  std::string dims;
  bool sized_in_place = false;
  for (std::uint32_t i = 0; i < d.dims_count; ++i) {
    if (i > 0) dims.push_back(',');
    const NodeId dim = tree_.lists[d.dims_begin + i];
    if (dim == kNone) {
      // "T a[] = {...}" takes its size from the initialiser.
      const std::size_t count =
          d.init != kNone && tree_.exprs[d.init].kind == ExprKind::kInitList
              ? tree_.exprs[d.init].list_count
              : 0;
      dims.append(std::to_string(count));
      continue;
    }
    const Expr& e = tree_.exprs[dim];
    const auto n = e.kind == ExprKind::kNumber ? DecimalLiteral(Text(e.token)) : std::nullopt;
    if (!n || n->kind != ValueKind::kInt) {
      sized_in_place = true;
      break;
    }
    dims.append(n->text);
  }
  std::vector<NodeId> redim;
  if (sized_in_place && !is_param) {
    dims = "0";
    for (std::uint32_t i = 0; i < d.dims_count; ++i) redim.push_back(tree_.lists[d.dims_begin + i]);
  }
  const std::string_view type_name =
      type.base == BaseType::kNamed ? Text(type.name_token) : std::string_view();
  const auto depth = static_cast<std::uint32_t>(scopes_.size());
  auto& in_sight = visible_[name];
  sight_cache_[SightSlot(name)] = {name, &in_sight, true};
  bool clash = !in_sight.empty();
  if (!is_param && !in_sight.empty() && in_sight.back().second == depth) {
    // Declared again in the same block: the same variable when it has the
    // same shape.
    const Binding& b = bindings_[in_sight.back().first];
    const std::string_view b_type = b.type.base == BaseType::kNamed ? Text(b.type.name_token) : "";
    if (!b.is_param && SameShape(b, type, d, dims, b_type, type_name)) {
      return in_sight.back().first;
    }
  }
  auto& same_name = by_name_[name];
  // A second local of a name, in another block or shadowing one in sight,
  // is a variable of its own in C: E gets a second name for it, "i_2".
  // So does a name that the translation writes as something else where no
  // variable has it (true is 真, M_PI is #pi): "true_2".
  clash = clash || (!is_param && !same_name.empty()) || IsReservedName(name);
  {
    Binding b;
    b.e_name = std::string(name);
    if (clash) {
      if (function_names_.empty()) {
        // Every identifier of the function, so that "i_2" is no C name.
        for (std::uint32_t t = function_->first; t < function_->end; ++t) {
          if (tokens_.code[t].kind == TokenKind::kIdentifier) function_names_.insert(Text(t));
        }
      }
      for (int n = 2;; ++n) {
        std::string candidate = b.e_name + "_" + std::to_string(n);
        const bool taken = function_names_.count(candidate) > 0 ||
                           std::any_of(bindings_.begin(), bindings_.end(),
                                       [&](const Binding& x) { return x.e_name == candidate; });
        if (!taken) {
          b.e_name = std::move(candidate);
          break;
        }
      }
    }
    b.type = type;
    b.pointers = d.pointers;
    b.reference = d.reference;
    b.function = d.function;
    b.is_param = is_param;
    b.is_array = d.dims_count > 0;
    b.rank = d.dims_count;
    b.dims = std::move(dims);
    b.redim = std::move(redim);
    b.declared = static_cast<std::uint32_t>(bindings_.size());
    const bool char_type = type.base == BaseType::kChar || type.base == BaseType::kSignedChar;
    b.text = char_type && ((d.pointers == 1 && !b.is_array) ||
                           (d.pointers == 0 && b.is_array && d.dims_count == 1 &&
                            d.init != kNone && tree_.exprs[d.init].kind == ExprKind::kString));
    if (b.text) {
      b.is_array = false;
      b.rank = 0;
      b.dims.clear();
    }
    bindings_.push_back(std::move(b));
  }
  const auto id = static_cast<std::uint32_t>(bindings_.size() - 1);
  same_name.push_back(id);
  in_sight.emplace_back(id, depth);
  scopes_.back().push_back(name);
  return id;
}

Translator::InSight* Translator::LookUpInSight(std::string_view name, SightCache& slot) {
  const auto it = visible_.find(name);
  slot = {name, it == visible_.end() ? nullptr : &it->second, true};
  return slot.in_sight;
}

const LibraryCall* Translator::LibraryCallOf(std::uint32_t name_token) const {
  if (name_token != library_token_) {
    library_token_ = name_token;
    library_call_ = FindLibraryCall(Text(name_token));
  }
  return library_call_;
}
void Translator::Use(NodeId name_expr, std::uint8_t use) {
  const Expr& e = tree_.exprs[name_expr];
  const InSight* in_sight = FindInSight(Text(e.token));
  if (in_sight == nullptr || in_sight->empty()) return;
  const std::uint32_t b = in_sight->back().first;
  expr_binding_[name_expr] = b;
  UseList& uses = bindings_[b].uses;
  if (uses.size() == uses.capacity()) GrowUses(b);
  uses.emplace_back(e.token, use == 0 ? kRead : use);
}

// A variable of a long function is used millions of times: its list takes
// up the one its binding number had before, or else grows in huge pages,
// as the tree does; fresh memory costs more than the work on it.
void Translator::GrowUses(std::uint32_t binding) {
  UseList& uses = bindings_[binding].uses;
  if (binding < use_lists_.size() && use_lists_[binding].capacity() > uses.size()) {
    use_lists_[binding].assign(uses.begin(), uses.end());
    uses.swap(use_lists_[binding]);
    return;
  }
  UseList grown;
  grown.reserve(std::max<std::size_t>(16, uses.size() * 2));
  AdviseHugePages(grown.data(), grown.capacity() * sizeof(uses[0]));
  grown.assign(uses.begin(), uses.end());
  uses.swap(grown);
}

void Translator::KeepUseLists() {
  if (use_lists_.size() < bindings_.size()) use_lists_.resize(bindings_.size());
  for (std::size_t i = 0; i < bindings_.size(); ++i) {
    UseList& uses = bindings_[i].uses;
    if (uses.capacity() <= use_lists_[i].capacity()) continue;
    uses.clear();
    use_lists_[i].swap(uses);
  }
}

void Translator::ResolveExprNode(NodeId id, std::uint8_t use) {
  PrefetchAhead(id);
  const Expr& e = tree_.exprs[id];
  switch (e.kind) {
    case ExprKind::kName:
      Use(id, use);
      return;
    case ExprKind::kAssign: {
      ResolveExpr(e.b, kRead);
      const bool plain = e.op == Op::kAssign;
      ResolveExpr(e.a, plain ? kWrite : kRead | kWrite);
      // "i = i + 1" reads i before it writes it. The uses of the right side
      // were noted just before the target's, so the entry before the last
      // tells, without a second walk of the right side.
      if (plain && tree_.exprs[e.a].kind == ExprKind::kName && expr_binding_[e.a] != kNone) {
        UseList& uses = bindings_[expr_binding_[e.a]].uses;
        const Expr& value = tree_.exprs[e.b];
        if (uses.size() >= 2 && uses[uses.size() - 2].first >= value.first &&
            uses[uses.size() - 2].first < value.end) {
          uses.back().second = kRead | kWrite;
        }
      }
      return;
    }
    case ExprKind::kUnary: {
      const Op op = e.op;
      const bool name = tree_.exprs[e.a].kind == ExprKind::kName;
      if (op == Op::kAmp) {
        ResolveExpr(e.a, kRead | kWrite);
        if (name && expr_binding_[e.a] != kNone) bindings_[expr_binding_[e.a]].address_taken = true;
      } else if (op == Op::kIncrement || op == Op::kDecrement) {
        ResolveExpr(e.a, kRead | kWrite);
      } else {
        ResolveExpr(e.a, kRead);
        if (op == Op::kStar && name && expr_binding_[e.a] != kNone) {
          bindings_[expr_binding_[e.a]].dereferenced = true;
        }
      }
      return;
    }
    case ExprKind::kPostfix:
      ResolveExpr(e.a, kRead | kWrite);
      return;
    case ExprKind::kSubscript: {
      ResolveExpr(e.a, kRead);
      ResolveExpr(e.b, kRead);
      NodeId base = e.a;
      while (tree_.exprs[base].kind == ExprKind::kSubscript) base = tree_.exprs[base].a;
      if (tree_.exprs[base].kind == ExprKind::kName && expr_binding_[base] != kNone) {
        bindings_[expr_binding_[base]].subscripted = true;
      }
      return;
    }
    case ExprKind::kArrow:
      ResolveExpr(e.a, kRead);
      if (tree_.exprs[e.a].kind == ExprKind::kName && expr_binding_[e.a] != kNone) {
        bindings_[expr_binding_[e.a]].dereferenced = true;
      }
      return;
    case ExprKind::kCall:
      if (tree_.exprs[e.a].kind != ExprKind::kName) ResolveExpr(e.a, kRead);
      else Use(e.a, kRead);
      for (std::uint32_t i = 0; i < e.list_count; ++i) {
        const NodeId arg = tree_.lists[e.list_begin + i];
        ResolveExpr(arg, kRead);
        if (tree_.exprs[arg].kind == ExprKind::kName && expr_binding_[arg] != kNone) {
          bindings_[expr_binding_[arg]].passed = true;
        }
      }
      return;
    default:
      ResolveExpr(e.a, kRead);
      ResolveExpr(e.b, kRead);
      ResolveExpr(e.c, kRead);
      for (std::uint32_t i = 0; i < e.list_count; ++i) {
        ResolveExpr(tree_.lists[e.list_begin + i], kRead);
      }
      return;
  }
}

void Translator::ResolveStmt(NodeId id) {
  if (id == kNone) return;
  const Stmt& s = tree_.stmts[id];
  switch (s.kind) {
    case StmtKind::kBlock:
      OpenScope();
      for (std::uint32_t i = 0; i < s.list_count; ++i) ResolveStmt(tree_.lists[s.list_begin + i]);
      CloseScope();
      return;
    case StmtKind::kDeclaration:
      for (std::uint32_t i = 0; i < s.list_count; ++i) {
        const NodeId d_id = tree_.lists[s.list_begin + i];
        const Declarator& d = tree_.declarators[d_id];
        for (std::uint32_t k = 0; k < d.dims_count; ++k) ResolveExpr(tree_.lists[d.dims_begin + k], kRead);
        const std::uint32_t b = Declare(s.type, d, false);
        declarator_binding_[d_id] = b;
        if (b == kNone) continue;
        // Every use of b in the initialiser adds to its list.
        const std::size_t uses_before = bindings_[b].uses.size();
        hoist_context_ = may_need_temps_;
        ResolveExpr(d.init, kRead);
        hoist_context_ = false;
        const bool reads_itself = bindings_[b].uses.size() > uses_before;
        const bool zero = d.init != kNone && IsZeroValue(d.init);
        if (s.type.is_static && d.init != kNone && !zero && static_flags_.count(d_id) == 0) {
          Binding flag;
          flag.e_name = bindings_[b].e_name + "_已赋初值";
          flag.type.base = BaseType::kBool;
          flag.type.is_static = true;
          flag.declared = static_cast<std::uint32_t>(bindings_.size());
          bindings_.push_back(std::move(flag));
          static_flags_[d_id] = static_cast<std::uint32_t>(bindings_.size() - 1);
        }
        bindings_[b].uses.emplace_back(d.name_token, reads_itself ? kRead | kWrite : kWrite);
      }
      return;
    case StmtKind::kFor:
      if (HasIncrement(s.expr)) AddLoopFlag(id);
      OpenScope();
      ResolveStmt(s.init);
      ResolveExpr(s.expr, kRead);
      ResolveExpr(s.step, kRead);
      ResolveStmt(s.body);
      CloseScope();
      return;
    case StmtKind::kWhile: case StmtKind::kDo:
      if (HasIncrement(s.expr)) AddLoopFlag(id);
      ResolveExpr(s.expr, kRead);
      ResolveStmt(s.body);
      return;
    case StmtKind::kSwitch:
      ResolveExpr(s.expr, kRead);
      NoteSwitchValue(id);
      ResolveStmt(s.body);
      return;
    default:
      // Only a statement of its own can have values computed before it.
      hoist_context_ =
          may_need_temps_ && (s.kind == StmtKind::kExpression || s.kind == StmtKind::kReturn);
      ResolveExpr(s.expr, kRead);
      hoist_context_ = false;
      ResolveStmt(s.body);
      ResolveStmt(s.other);
      return;
  }
}

// A loop whose condition changes a variable keeps the condition's truth in
// a 逻辑型 local of its own, declared only where a line sets it.
void Translator::AddLoopFlag(NodeId loop) {
  if (loop_flags_.count(loop) > 0) return;
  Binding flag;
  flag.temp = true;
  flag.type.base = BaseType::kBool;
  flag.e_name = loop_flags_.empty() ? "循环条件" : "循环条件" + std::to_string(loop_flags_.size() + 1);
  flag.declared = static_cast<std::uint32_t>(bindings_.size());
  bindings_.push_back(std::move(flag));
  loop_flags_.emplace(loop, static_cast<std::uint32_t>(bindings_.size() - 1));
}

void Translator::Resolve(const Function& f) {
  may_need_temps_ = f.may_need_temps;
  KeepUseLists();
  bindings_.clear();
  static_flags_.clear();
  visible_.clear();
  sight_cache_.fill({});
  by_name_.clear();
  function_names_.clear();
  temps_.clear();
  temp_order_.clear();
  loop_flags_.clear();
  switch_values_.clear();
  widened_.clear();
  scopes_.clear();
  OpenScope();
  param_bindings_.clear();
  for (const auto& [type, d] : f.parameters) {
    const std::uint32_t b = Declare(type, d, true);
    param_bindings_.push_back(b);
  }
  ResolveStmt(f.body);
  CloseScope();
  for (Binding& b : bindings_) {
    if (!std::is_sorted(b.uses.begin(), b.uses.end())) std::sort(b.uses.begin(), b.uses.end());
    if (b.text && (b.subscripted || b.dereferenced)) b.text = false;
    if (!b.is_param && !b.text && (b.pointers > 0 || b.reference)) b.opaque = true;
    // "void x;" is no variable (only broken C declares one): E has no type for it.
    if (!b.is_param && b.type.base == BaseType::kVoid && b.pointers == 0) b.opaque = true;
  }
  pointers_.Plan(f, bindings_);
  if (!temps_.empty()) NameTemps();
  if (!switch_values_.empty()) TypeSwitchValues();
}

// --- E types and the head ---------------------------------------------------

std::string Translator::ETypeOf(const CType& type, std::uint8_t pointers) const {
  switch (type.base) {
    case BaseType::kChar: case BaseType::kUnsignedChar: return "字节型";
    case BaseType::kSignedChar: case BaseType::kShort: return "短整数型";
    case BaseType::kUnsignedShort: case BaseType::kInt: case BaseType::kUnsigned:
      return "整数型";
    case BaseType::kLongLong: case BaseType::kUnsignedLongLong: return "长整数型";
    case BaseType::kFloat: return "小数型";
    case BaseType::kDouble: return "双精度小数型";
    case BaseType::kBool: return "逻辑型";
    case BaseType::kString: return "文本型";
    case BaseType::kNamed: {
      const std::string_view name = Text(type.name_token);
      const std::string_view e_name = definitions_.TypeName(name);
      return std::string(e_name.empty() ? name : e_name);
    }
    case BaseType::kVoid: return pointers > 0 ? "整数型" : "";
    default: return "整数型";
  }
}

std::string Translator::ETypeOf(const Binding& b) const {
  if (b.function) return "子程序指针";
  return b.text ? "文本型" : ETypeOf(b.type, b.pointers);
}

void Translator::WriteHead(const Function& f) {
  std::string line = ".子程序 ";
  if (subroutine_name_.empty()) {
    line.append(Text(f.name_token));
  } else {
    line.append(subroutine_name_);
  }
  std::string type;
  if (f.return_pointers > 0) {
    const bool text = f.return_type.base == BaseType::kChar && f.return_pointers == 1;
    type = text ? "文本型" : "";
  } else {
    type = ETypeOf(f.return_type, 0);
  }
  if (!type.empty()) line.append(", ").append(type);
  writer_.BlockLine(line);
  // A data type the text does not define is one the E program must have:
  // one note for each such name, at its first declaration.
  const auto note_type = [this](const CType& t) {
    if (t.base != BaseType::kNamed || t.name_token == kNone) return;
    const std::string_view name = Text(t.name_token);
    if (!definitions_.TypeName(name).empty()) return;
    writer_.NoteOnce("data type " + std::string(name), writer_.LineCount(), "data type defined elsewhere", name);
  };
  if (f.return_pointers == 0) note_type(f.return_type);
  for (std::size_t i = 0; i < f.parameters.size(); ++i) {
    const auto& [ctype, d] = f.parameters[i];
    const std::uint32_t id = param_bindings_[i];
    if (id == kNone) {
      // "void" alone, or a parameter without a name.
      if (ctype.base == BaseType::kVoid && d.pointers == 0) continue;
      line = ".参数 参数" + std::to_string(i + 1) + ", " + ETypeOf(ctype, d.pointers);
      writer_.BlockLine(line);
      continue;
    }
    const Binding& b = bindings_[id];
    line = ".参数 ";
    line.append(b.e_name).append(", ").append(ETypeOf(b));
    std::string flags;
    // A pointer passed on to a call, never dereferenced here, is most often
    // an array handed to a helper.
    if (b.is_array || (b.pointers > 0 && !b.text &&
                       (b.subscripted || (b.passed && !b.dereferenced)))) {
      flags = "参考 数组";
    } else if (b.reference || (b.pointers > 0 && !b.text)) {
      flags = "参考";
    }
    if (d.init != kNone) flags.append(flags.empty() ? "可空" : " 可空");
    if (!flags.empty()) line.append(", ").append(flags);
    writer_.BlockLine(line);
    if (!b.text) note_type(b.type);
  }
  const auto declare = [&](const Binding& b) {
    line = ".局部变量 ";
    line.append(b.e_name).append(", ").append(ETypeOf(b));
    if (!b.dims.empty()) {
      line.append(b.type.is_static ? ", 静态, \"" : ", , \"").append(b.dims).append("\"");
    } else if (b.type.is_static) {
      line.append(", 静态");
    }
    writer_.BlockLine(line);
    if (!b.text) note_type(b.type);
  };
  for (const Binding& b : bindings_) {
    if (!b.is_param && !b.opaque && !b.temp) declare(b);
  }
  // The values computed before their statements, after the C locals.
  for (const auto& temp : temp_order_) declare(bindings_[temp.second]);
  std::vector<std::uint32_t> flags;
  for (const auto& flag : loop_flags_) {
    if (std::binary_search(used_temps_.begin(), used_temps_.end(), flag.second)) {
      flags.push_back(flag.second);
    }
  }
  std::sort(flags.begin(), flags.end());
  for (std::uint32_t flag : flags) declare(bindings_[flag]);
  for (std::uint32_t value : UsedSwitchValues()) declare(bindings_[value]);
}

// What of the head E cannot declare, as the body's first lines: a comment
// among the declaration lines would end them.
void Translator::WriteKeptHead(const Function& f) {
  const bool text = f.return_type.base == BaseType::kChar && f.return_pointers == 1;
  if (f.return_pointers > 0 && !text) {
    writer_.KeptText(writer_.SourceText(f.first, f.name_token), "pointer return type",
                     writer_.Piece(f.first, f.name_token));
  }
  if (f.variadic) writer_.KeptText("...", "variadic parameters", "...");
}

// --- statements -------------------------------------------------------------

void Translator::Keep(const Stmt& s, std::string_view reason, std::string_view piece) {
  KeepSpan(s.first, s.end, reason, piece.empty() ? writer_.Piece(s.first, s.end) : piece);
  failure_ = {};
}

void Translator::KeepSpan(std::uint32_t first, std::uint32_t end, std::string_view reason,
                          std::string_view piece) {
  if (writer_.SplitsExpansion(first, end)) {
    // Part of a macro call's expansion: the statement that holds the whole
    // call is kept instead, as the call the user wrote.
    if (split_keeps_++ == 0) split_reason_ = reason;
  }
  writer_.Kept(first, end, reason, piece);
}

void Translator::AccountHeader(const Stmt& s) {
  switch (s.kind) {
    case StmtKind::kIf:
      writer_.Account(s.first, tree_.stmts[s.body].first);
      if (s.other != kNone) writer_.Account(tree_.stmts[s.body].end, tree_.stmts[s.other].first);
      return;
    case StmtKind::kDo:
      writer_.Account(s.first, s.first + 1);
      writer_.Account(tree_.stmts[s.body].end, s.end);
      return;
    case StmtKind::kWhile: case StmtKind::kFor: case StmtKind::kSwitch:
      writer_.Account(s.first, tree_.stmts[s.body].first);
      return;
    default:
      writer_.Account(s.first, s.end);
      return;
  }
}

void Translator::EmitInBlock(const Emit& emit) {
  writer_.Indent();
  const std::size_t before = writer_.LineCount();
  emit();
  if (writer_.LineCount() == before) writer_.EmptyLine();
  writer_.Dedent();
}

void Translator::EmitBody(NodeId id) {
  EmitInBlock([&] { EmitStmt(id); });
}

bool Translator::EmitLines(const std::vector<std::string>& lines, std::uint32_t end_token) {
  for (const std::string& line : lines) {
    // Hoisted blocks come indented within the lines: ".如果 (c)", "    t ＝ 1".
    if (line.starts_with(".") || (line.starts_with(" ") && line[line.find_first_not_of(' ')] == '.')) {
      writer_.BlockLine(line);
    } else {
      writer_.Line(line, end_token);
    }
  }
  return true;
}

void Translator::EmitStmt(NodeId id) {
  const Stmt& s = tree_.stmts[id];
  writer_.CommentsBefore(s.first);
  switch (s.kind) {
    case StmtKind::kEmpty:
      writer_.Account(s.first, s.end);
      return;
    case StmtKind::kBlock:
      writer_.Account(s.first, s.first + 1);
      writer_.Account(s.end - 1, s.end);
      for (std::uint32_t i = 0; i < s.list_count;) {
        // The statements of one macro call ("#define SWAP(a, b) t = a; a = b; b = t")
        // are translated together or kept together.
        std::uint32_t j = i + 1;
        while (j < s.list_count &&
               writer_.SameExpansion(tree_.stmts[tree_.lists[s.list_begin + j - 1]].end - 1,
                                     tree_.stmts[tree_.lists[s.list_begin + j]].first)) {
          ++j;
        }
        if (j == i + 1) {
          EmitStmt(tree_.lists[s.list_begin + i]);
        } else {
          EmitStatementsOfOneCall(s.list_begin + i, s.list_begin + j);
        }
        i = j;
      }
      writer_.CommentsBefore(s.end - 1);
      return;
    case StmtKind::kGoto:
      Keep(s, "goto", {});
      return;
    case StmtKind::kLabel:
      Keep(s, "label", {});
      return;
    case StmtKind::kError:
      Keep(s, s.reason != nullptr ? s.reason : "not understood", {});
      return;
    case StmtKind::kCase: case StmtKind::kDefault:
      Keep(s, "case outside a switch", {});
      return;
    case StmtKind::kBreak:
      if (contexts_.empty() || !contexts_.back().is_loop) {
        Keep(s, contexts_.empty() ? "break outside a loop" : "break inside a case block", {});
        return;
      }
      writer_.Account(s.first, s.end);
      writer_.Line("跳出循环 ()", s.end);
      return;
    case StmtKind::kContinue: {
      auto loop = std::find_if(contexts_.rbegin(), contexts_.rend(),
                               [](const Context& c) { return c.is_loop; });
      if (loop == contexts_.rend()) {
        Keep(s, "continue outside a loop", {});
        return;
      }
      std::vector<std::string> step;
      if (loop->step != kNone && !TranslateSimple(loop->step, step)) {
        Keep(s, "loop step", {});
        return;
      }
      writer_.Account(s.first, s.end);
      EmitLines(step, s.end);
      if (loop->tail_lines != nullptr) EmitLines(*loop->tail_lines, s.end);
      writer_.Line("到循环尾 ()", s.end);
      return;
    }
    default:
      if (!EmitStmtOrFail(id)) {
        // Kept; EmitStmtOrFail wrote it.
      }
      return;
  }
}

void Translator::EmitStatementsOfOneCall(std::uint32_t begin, std::uint32_t end) {
  const Writer::Mark mark = writer_.Save();
  const std::size_t used_temps = used_temps_.size();
  const std::size_t unknown_calls = unknown_calls_.size();
  const std::size_t used_helpers = used_helpers_.size();
  const std::size_t splits = split_keeps_;
  for (std::uint32_t k = begin; k < end; ++k) EmitStmt(tree_.lists[k]);
  if (split_keeps_ == splits) return;
  const std::string reason = split_reason_;
  writer_.Restore(mark);
  used_temps_.resize(used_temps);
  unknown_calls_.resize(unknown_calls);
  used_helpers_.resize(used_helpers);
  split_keeps_ = splits;
  const std::uint32_t first = tree_.stmts[tree_.lists[begin]].first;
  const std::uint32_t last = tree_.stmts[tree_.lists[end - 1]].end;
  KeepSpan(first, last, reason, writer_.Piece(first, last));
}

bool Translator::EmitStmtOrFail(NodeId id) {
  const Stmt& s = tree_.stmts[id];
  const Writer::Mark mark = writer_.Save();
  const std::size_t used_temps = used_temps_.size();
  const std::size_t unknown_calls = unknown_calls_.size();
  const std::size_t used_helpers = used_helpers_.size();
  const std::size_t splits = split_keeps_;
  failure_ = {};
  hoist_.Reset();
  bool ok = false;
  switch (s.kind) {
    case StmtKind::kExpression:
      ok = EmitExpressionStatement(s.expr, s.end);
      break;
    case StmtKind::kDeclaration:
      ok = EmitDeclaration(s);
      break;
    case StmtKind::kIf:
      ok = EmitIfStatement(s);
      break;
    case StmtKind::kWhile:
      ok = EmitWhile(s);
      break;
    case StmtKind::kDo:
      ok = EmitDo(s);
      break;
    case StmtKind::kFor:
      ok = EmitFor(s);
      break;
    case StmtKind::kSwitch:
      ok = EmitSwitch(s);
      break;
    case StmtKind::kReturn:
      ok = EmitReturn(s);
      break;
    default:
      break;
  }
  hoist_.Reset();
  if (ok && !Failed() && split_keeps_ == splits) {
    AccountHeader(s);
    NoteUnknownCalls(mark, unknown_calls);
    return true;
  }
  const Failure failure = failure_;
  const std::string split_reason = split_keeps_ != splits ? split_reason_ : std::string();
  writer_.Restore(mark);
  used_temps_.resize(used_temps);
  unknown_calls_.resize(unknown_calls);
  used_helpers_.resize(used_helpers);
  split_keeps_ = splits;
  Keep(s, failure.reason != nullptr ? std::string_view(failure.reason)
          : !split_reason.empty()   ? std::string_view(split_reason)
                                    : std::string_view("not translated"),
       failure.end > failure.first ? writer_.Piece(failure.first, failure.end)
                                   : std::string_view());
  return false;
}

// The lines of one statement whose increments ("a[i++] = x") become lines
// of their own before or after it, which is the same only when the
// variable is used once in the statement.
bool Translator::FinishHoist(std::initializer_list<NodeId> exprs, std::string line,
                             std::vector<std::string>& lines) {
  if (!CheckHoisted(exprs)) return false;
  lines.insert(lines.end(), hoist_.pre.begin(), hoist_.pre.end());
  if (!line.empty()) lines.push_back(std::move(line));
  lines.insert(lines.end(), hoist_.post.begin(), hoist_.post.end());
  hoist_.Reset();
  return true;
}

// An assignment inside the expressions ("t2 = (t1 = n) - 1") moved before
// them is also the same only when no other call of the statement can see
// the order: the calls that change something are all in the one moved value.
bool Translator::CheckHoisted(std::initializer_list<NodeId> exprs) {
  for (std::uint32_t b : hoist_.bindings) {
    std::size_t uses = 0;
    for (NodeId e : exprs) uses += CountUses(e, b);
    if (uses != 1) return Fail("order of side effects", *exprs.begin());
  }
  for (NodeId path : hoist_.paths) {
    std::size_t uses = 0;
    for (NodeId e : exprs) uses += CountPathUses(e, path);
    if (uses != 1) return Fail("order of side effects", *exprs.begin());
  }
  if (hoist_.assignments > 0) {
    std::size_t calls = 0;
    for (NodeId e : exprs) calls += CountEffectCalls(e);
    if (calls != hoist_.assigned_calls || hoist_.assignments_with_calls > 1) {
      return Fail("order of side effects", *exprs.begin());
    }
  }
  // A compound literal whose values call functions is written in the order
  // of its members, which is C's only where nothing else of the statement
  // runs code of its own.
  for (NodeId literal : hoist_.literals) {
    if (HasIncrement(literal)) return Fail("side effect inside an expression", literal);
    if (CountEffectCalls(literal) == 0) continue;
    if (hoist_.literals.size() > 1) return Fail("order of side effects", literal);
    for (NodeId e : exprs) {
      if (HasEffectsBeside(e, literal)) return Fail("order of side effects", literal);
    }
  }
  // A call computed before its statement must be all that the statement
  // does: beside another call or assignment, C's order would be the
  // compiler's choice, and E's is fixed.
  for (NodeId temp : hoist_.temps) {
    if (tree_.exprs[temp].kind != ExprKind::kCall) continue;
    for (NodeId e : exprs) {
      if (HasEffectsBeside(e, temp)) return Fail("order of side effects", temp);
    }
  }
  return !Failed();
}

bool Translator::AssignLines(NodeId lhs, std::string_view lhs_text, ValueKind target,
                             Op op, NodeId rhs,
                             std::vector<std::string>& lines) {
  hoist_.Reset();
  hoist_.allowed = hoist_.post_allowed = true;
  // Room for most lines at once: grown from empty, a line of a long
  // expression took several allocations.
  std::string line;
  line.reserve(kLineRoom);
  if (lhs != kNone) {
    const Expr& l = tree_.exprs[lhs];
    const bool lvalue = l.kind == ExprKind::kSubscript || l.kind == ExprKind::kMember ||
                        l.kind == ExprKind::kArrow ||
                        (l.kind == ExprKind::kUnary && l.op == Op::kStar) ||
                        l.kind == ExprKind::kName;
    if (!lvalue) return Fail("assignment target", lhs);
    if (bool ok = false; PlannedAssignLines(lhs, op, rhs, lines, ok)) return ok;
    if (IsPointerValue(lhs)) return Fail("pointer assignment", lhs);
    Write(lhs, line);
  } else {
    line.append(lhs_text);
  }
  line.append(" ＝ ");
  WriteAssignedValue(lhs, target, op, rhs, line);
  return FinishHoist({lhs, rhs}, std::move(line), lines);
}

// The value that "lhs op= rhs" stores, for a line "lhs ＝ ..."; lhs may be
// kNone for a variable of init_store_'s type.
void Translator::WriteAssignedValue(NodeId lhs, ValueKind target, Op op, NodeId rhs,
                                    std::string& line) {
  if (op == Op::kAssign) {
    WriteValueFor(target, rhs, line, lhs != kNone ? ValueBase(lhs) : init_store_);
  } else {
    const Op bare = BareOperator(op);
    const ValueKind result = bare == Op::kSlash || bare == Op::kStar || bare == Op::kPlus ||
                                     bare == Op::kMinus
                                 ? (Kind(lhs) == ValueKind::kFloat || Kind(rhs) == ValueKind::kFloat
                                        ? ValueKind::kFloat
                                        : Kind(rhs))
                                 : ValueKind::kInt;
    const bool truncate = target == ValueKind::kInt && result == ValueKind::kFloat;
    // An unsigned short only keeps its range under "&=" and ">>=".
    const bool wrap = (lhs != kNone ? ValueBase(lhs) : init_store_) == BaseType::kUnsignedShort &&
                      bare != Op::kAmp && bare != Op::kShr;
    if (wrap) line.append("位与 (");
    if (truncate) line.append("绝对取整 (");
    WriteBinary(bare, lhs, rhs, line);
    if (truncate) line.push_back(')');
    if (wrap) line.append(", 65535)");
  }
}

bool Translator::EmitAssign(NodeId lhs, std::string_view lhs_text, ValueKind target,
                            Op op, NodeId rhs, std::uint32_t end_token) {
  const Expr& r = tree_.exprs[rhs];
  if (lhs != kNone) {
    // Only a variable, an element or a member takes a value ("a | b = 1"
    // is no C the compiler takes).
    const Expr& l = tree_.exprs[lhs];
    const bool lvalue = l.kind == ExprKind::kSubscript || l.kind == ExprKind::kMember ||
                        l.kind == ExprKind::kArrow || (l.kind == ExprKind::kUnary && l.op == Op::kStar) ||
                        l.kind == ExprKind::kName;
    if (!lvalue) return Fail("assignment target", lhs);
  }
  if (op == Op::kAssign && r.kind == ExprKind::kCompound && lhs != kNone &&
      !LiteralReadsTarget(rhs, lhs)) {
    return EmitLiteralAssign(lhs, rhs, end_token);
  }
  if (op == Op::kAssign) {
    const auto assign_to = [&](NodeId value) {
      return [this, lhs, lhs_text, target, value, end_token] {
        if (!EmitAssign(lhs, lhs_text, target, Op::kAssign, value, end_token)) Fail("assignment", value);
      };
    };
    if (r.kind == ExprKind::kConditional) {
      const Emit then = assign_to(r.b), otherwise = assign_to(r.c);
      return EmitIf(r.a, then, &otherwise);
    }
    if (r.kind == ExprKind::kAssign && r.op == Op::kAssign) {
      if (!EmitAssign(r.a, {}, Kind(r.a), Op::kAssign, r.b, end_token)) return false;
      return EmitAssign(lhs, lhs_text, target, Op::kAssign, r.a, end_token);
    }
    const ValueKind kind = Kind(rhs);
    if (kind == ValueKind::kBool && (target != ValueKind::kBool || NeedsSplit(rhs))) {
      // C stores a comparison as 0 or 1.
      const bool as_bool = target == ValueKind::kBool;
      std::string name;
      if (lhs != kNone) {
        Write(lhs, name);
      } else {
        name = lhs_text;
      }
      const Emit then = [this, name, as_bool, end_token] {
        writer_.Line(name + (as_bool ? " ＝ 真" : " ＝ 1"), end_token);
      };
      const Emit otherwise = [this, name, as_bool, end_token] {
        writer_.Line(name + (as_bool ? " ＝ 假" : " ＝ 0"), end_token);
      };
      return EmitIf(rhs, then, &otherwise);
    }
  }
  std::vector<std::string> lines;
  if (!AssignLines(lhs, lhs_text, target, op, rhs, lines)) return false;
  return EmitLines(lines, end_token);
}

bool Translator::TranslateSimple(NodeId id, std::vector<std::string>& lines) {
  const Expr& e = tree_.exprs[id];
  switch (e.kind) {
    case ExprKind::kComma:
      return TranslateSimple(e.a, lines) && TranslateSimple(e.b, lines);
    case ExprKind::kAssign: {
      const ExprKind r = tree_.exprs[e.b].kind;
      if (r == ExprKind::kConditional) return Fail("assignment inside an expression", e.b);
      if (Kind(e.b) == ValueKind::kBool && Kind(e.a) != ValueKind::kBool) {
        return Fail("truth value stored as a number", e.b);
      }
      return AssignLines(e.a, {}, Kind(e.a), e.op, e.b, lines);
    }
    case ExprKind::kUnary: case ExprKind::kPostfix: {
      const Op op = e.op;
      if (op != Op::kIncrement && op != Op::kDecrement) break;
      if (PlannedStepLine(e, lines)) return !Failed();
      if (IsPointerValue(e.a)) return Fail("pointer arithmetic", id);
      hoist_.Reset();
      hoist_.allowed = hoist_.post_allowed = true;
      std::string target;
      Write(e.a, target);
      std::string line = StepLine(target, op == Op::kIncrement, ValueBase(e.a));
      // "a[i++]++" would need i twice.
      if (!hoist_.bindings.empty() || !hoist_.paths.empty()) return Fail("order of side effects", id);
      return FinishHoist({e.a}, std::move(line), lines);
    }
    case ExprKind::kCall: {
      const Expr& callee = tree_.exprs[e.a];
      if (callee.kind == ExprKind::kName && BindingOf(e.a) == nullptr) {
        const std::string_view name = Text(callee.token);
        if (name == "memset" || name == "memcpy" || name == "memmove") return MemoryCallLines(id, lines);
      }
      hoist_.Reset();
      hoist_.allowed = hoist_.post_allowed = true;
      std::string line;
      line.reserve(kLineRoom);
      Write(id, line);
      return FinishHoist({id}, std::move(line), lines);
    }
    case ExprKind::kCast:
      if (tree_.types[e.count].base == BaseType::kVoid && e.pointers == 0) return true;  // "(void)x;"
      break;
    default:
      break;
  }
  return Fail("expression without effect", id);
}

bool Translator::EmitExpressionStatement(NodeId expr, std::uint32_t end_token) {
  const Expr& e = tree_.exprs[expr];
  if (e.kind == ExprKind::kConditional) {
    const Emit then = [this, &e, end_token] {
      if (!EmitExpressionStatement(e.b, end_token)) Fail("conditional expression", e.b);
    };
    const Emit otherwise = [this, &e, end_token] {
      if (!EmitExpressionStatement(e.c, end_token)) Fail("conditional expression", e.c);
    };
    return EmitIf(e.a, then, &otherwise);
  }
  if (e.kind == ExprKind::kAssign && e.op == Op::kAssign) {
    return EmitAssign(e.a, {}, Kind(e.a), Op::kAssign, e.b, end_token);
  }
  if (e.kind == ExprKind::kAssign && (e.op == Op::kPlusAssign || e.op == Op::kMinusAssign) &&
      Kind(e.b) == ValueKind::kBool && Kind(e.a) == ValueKind::kInt) {
    // "n += a > b" adds one when the comparison holds.
    std::string target;
    hoist_.Reset();
    Write(e.a, target);
    if (!hoist_.bindings.empty() || !hoist_.paths.empty()) {
      return Fail("side effect inside an expression", e.a);
    }
    const std::string line = StepLine(target, e.op == Op::kPlusAssign, ValueBase(e.a));
    const Emit then = [this, line, end_token] { writer_.Line(line, end_token); };
    return EmitIf(e.b, then, nullptr);
  }
  if (e.kind == ExprKind::kComma) {
    return EmitExpressionStatement(e.a, end_token) && EmitExpressionStatement(e.b, end_token);
  }
  std::vector<std::string> lines;
  return TranslateSimple(expr, lines) && EmitLines(lines, end_token);
}

bool Translator::EmitDeclaration(const Stmt& s) {
  for (std::uint32_t i = 0; i < s.list_count; ++i) {
    const NodeId d_id = tree_.lists[s.list_begin + i];
    const Declarator& d = tree_.declarators[d_id];
    const std::uint32_t b_id = declarator_binding_[d_id];
    if (b_id == kNone) continue;
    const Binding& b = bindings_[b_id];
    if (const PointerPlan* plan = pointers_.Of(b_id)) {
      if (!EmitPlannedDeclaration(*plan, b_id, d)) return false;
      continue;
    }
    if (b.opaque) return Fail("pointer variable", kNone);
    if (!b.redim.empty()) {
      // Dimensions that are no numbers: E sizes the array where C declared it.
      std::string line = "重定义数组 (" + b.e_name + ", 假";
      for (NodeId dim : b.redim) {
        // "a[][n]": C takes no initialiser with n, so there is no size.
        if (dim == kNone) return Fail("array without a size", kNone);
        line.append(", ");
        Write(dim, line);
      }
      line.push_back(')');
      writer_.Line(line, d.end);
    }
    if (d.init == kNone) continue;
    if (!s.type.is_static) {
      if (!EmitInitialiser(d_id)) return false;
      continue;
    }
    if (IsZeroValue(d.init)) continue;  // E zeroes a static local once, as C does
    // C initialises a static local once: a second static local remembers
    // that it happened.
    const auto flag = static_flags_.find(d_id);
    if (flag == static_flags_.end()) return Fail("static initialiser", d.init);
    const std::string& name = bindings_[flag->second].e_name;
    writer_.BlockLine(".如果真 (取反 (" + name + "))");
    writer_.Indent();
    if (!EmitInitialiser(d_id)) return false;
    writer_.Line(name + " ＝ 真", d.end);
    writer_.Dedent();
    writer_.BlockLine(".如果真结束");
  }
  return true;
}

bool Translator::HasHiddenShortCircuit(NodeId id) const {
  if (id == kNone) return false;
  const Expr& e = tree_.exprs[id];
  if (e.kind == ExprKind::kBinary) {
    if ((e.op == Op::kAndAnd || e.op == Op::kOrOr) && NeedsShortCircuit(e.b)) return true;
  }
  if (HasHiddenShortCircuit(e.a) || HasHiddenShortCircuit(e.b) || HasHiddenShortCircuit(e.c)) {
    return true;
  }
  for (std::uint32_t i = 0; i < e.list_count; ++i) {
    if (HasHiddenShortCircuit(tree_.lists[e.list_begin + i])) return true;
  }
  return false;
}

// True when the condition's top-level 且 / 或 must become nested blocks.
bool Translator::NeedsSplit(NodeId id) const {
  const Expr& e = tree_.exprs[id];
  if (e.kind != ExprKind::kBinary) return false;
  if (e.op != Op::kAndAnd && e.op != Op::kOrOr) return false;
  return NeedsShortCircuit(e.b) || NeedsSplit(e.a) || NeedsSplit(e.b);
}

// Every part of a condition translates, with no side effect and no
// short-circuit hidden below the parts EmitIf splits.
// With `hoisting`, a part may have increments and assignments, which
// EmitIfSplit writes as lines before its block (and after its test).
bool Translator::CheckCondition(NodeId id, bool hoisting) {
  const Expr& e = tree_.exprs[id];
  if (e.kind == ExprKind::kBinary && (e.op == Op::kAndAnd || e.op == Op::kOrOr)) {
    return CheckCondition(e.a, hoisting) && CheckCondition(e.b, hoisting);
  }
  if (hoisting && e.kind == ExprKind::kUnary && e.op == Op::kNot && NeedsSplit(e.a)) {
    return CheckCondition(e.a, hoisting);
  }
  if (HasHiddenShortCircuit(id)) return Fail("condition needs short-circuit", id);
  hoist_.Reset();
  hoist_.allowed = hoist_.post_allowed = hoisting;
  std::string probe;
  WriteBool(id, 0, probe);
  if (hoisting) CheckHoisted({id});
  hoist_.Reset();
  if (Failed() && std::string_view(failure_.reason) == "side effect inside an expression") {
    failure_.reason = "side effect in a condition";
  }
  return !Failed();
}

bool Translator::EmitIf(NodeId cond, const Emit& then, const Emit* otherwise) {
  if (!CheckCondition(cond, true)) return false;
  EmitIfSplit(cond, then, otherwise);
  return !Failed();
}

// "if (!(a && b)) T" is "if (a && b) {} else T", split as that one.
void Translator::EmitIfSplit(NodeId cond, const Emit& then, const Emit* otherwise) {
  const Expr& e = tree_.exprs[cond];
  if (e.kind == ExprKind::kUnary && e.op == Op::kNot && NeedsSplit(e.a)) {
    const Emit nothing = [] {};
    EmitIfSplit(e.a, otherwise != nullptr ? *otherwise : nothing, &then);
    return;
  }
  if (e.kind == ExprKind::kBinary && NeedsSplit(cond)) {
    const NodeId a = e.a, b = e.b;
    if (e.op == Op::kAndAnd) {
      const Emit inner = [&] { EmitIfSplit(b, then, otherwise); };
      EmitIfSplit(a, inner, otherwise);
    } else {
      const Emit inner = [&] { EmitIfSplit(b, then, otherwise); };
      EmitIfSplit(a, then, &inner);
    }
    return;
  }
  // The condition's increments and assignments: those C does before the
  // test as lines before the block, those after it ("n-- > 0") at the top
  // of both branches.
  hoist_.Reset();
  hoist_.allowed = hoist_.post_allowed = true;
  std::string test;
  WriteBool(cond, 0, test);
  // CheckCondition saw the parts of "a 且 b" one by one.
  if (!CheckHoisted({cond})) return;
  const std::vector<std::string> pre = std::move(hoist_.pre);
  const std::vector<std::string> post = std::move(hoist_.post);
  hoist_.Reset();
  const std::uint32_t end_token = e.end;
  EmitLines(pre, end_token);
  const bool both = otherwise != nullptr || !post.empty();
  writer_.BlockLine((both ? ".如果 (" : ".如果真 (") + test + ")");
  EmitInBlock([&] {
    EmitLines(post, end_token);
    then();
  });
  if (both) {
    writer_.BlockLine(".否则");
    EmitInBlock([&] {
      EmitLines(post, end_token);
      if (otherwise != nullptr) (*otherwise)();
    });
    writer_.BlockLine(".如果结束");
  } else {
    writer_.BlockLine(".如果真结束");
  }
}

bool Translator::EmitIfStatement(const Stmt& s) {
  // An else-if chain of two or more conditions is one .判断开始 block,
  // unless a condition needs nested blocks of its own.
  std::vector<const Stmt*> chain{&s};
  while (chain.back()->other != kNone && tree_.stmts[chain.back()->other].kind == StmtKind::kIf) {
    chain.push_back(&tree_.stmts[chain.back()->other]);
  }
  const bool judge = chain.size() >= 2 && std::none_of(chain.begin(), chain.end(), [&](const Stmt* c) {
    return NeedsSplit(c->expr) || HasIncrement(c->expr);
  });
  if (!judge) {
    const Emit then = [&] { EmitStmt(s.body); };
    if (s.other == kNone) return EmitIf(s.expr, then, nullptr);
    const Emit otherwise = [&] { EmitStmt(s.other); };
    return EmitIf(s.expr, then, &otherwise);
  }
  std::vector<std::string> conditions;
  for (const Stmt* c : chain) {
    if (!CheckCondition(c->expr)) return false;
    std::string text;
    WriteBool(c->expr, 0, text);
    conditions.push_back(std::move(text));
  }
  for (std::size_t i = 0; i < chain.size(); ++i) {
    writer_.BlockLine((i == 0 ? ".判断开始 (" : ".判断 (") + conditions[i] + ")");
    EmitBody(chain[i]->body);
    if (i > 0) AccountHeader(*chain[i]);
  }
  writer_.BlockLine(".默认");
  if (chain.back()->other != kNone) {
    EmitBody(chain.back()->other);
  } else {
    EmitInBlock([] {});
  }
  writer_.BlockLine(".判断结束");
  return true;
}

// The loop head and tail around the body; a 且 whose right side C would
// not evaluate becomes a 跳出循环 () at the top of the body.
bool Translator::EmitLoopHead(NodeId cond, std::string_view head, std::string_view tail,
                              NodeId step, NodeId body) {
  std::vector<NodeId> parts;
  if (cond != kNone) {
    std::vector<NodeId> pending{cond};
    while (!pending.empty()) {
      const NodeId p = pending.back();
      pending.pop_back();
      const Expr& e = tree_.exprs[p];
      if (e.kind == ExprKind::kBinary && e.op == Op::kAndAnd && NeedsSplit(p)) {
        pending.push_back(e.b);
        pending.push_back(e.a);
      } else {
        parts.push_back(p);
      }
    }
  }
  std::size_t first_guard = 1;
  while (first_guard < parts.size() && !NeedsShortCircuit(parts[first_guard])) ++first_guard;
  std::vector<std::string> texts;
  for (NodeId p : parts) {
    if (NeedsSplit(p)) return Fail("condition needs short-circuit", p);
    if (!CheckCondition(p)) return false;
  }
  std::string line(head);
  if (parts.empty()) {
    line.append("真");
  } else if (const Expr& c = tree_.exprs[parts[0]];
             parts.size() == 1 && c.kind == ExprKind::kNumber && Text(c.token) != "0") {
    line.append("真");
  } else {
    for (std::size_t i = 0; i < first_guard; ++i) {
      if (i > 0) line.append(" 且 ");
      WriteBool(parts[i], first_guard > 1 ? 3 : 0, line);
    }
  }
  line.push_back(')');
  writer_.BlockLine(line);
  contexts_.push_back({true, step});
  loop_spans_.emplace_back(tree_.stmts[body].first, tree_.stmts[body].end);
  EmitInBlock([&] {
    for (std::size_t i = first_guard; i < parts.size(); ++i) {
      std::string guard = ".如果真 (";
      if (Kind(parts[i]) == ValueKind::kBool) {
        guard.append("取反 (");
        Write(parts[i], guard);
        guard.push_back(')');
      } else {
        WriteOperand(parts[i], 4, guard);
        guard.append(" ＝ 0");
      }
      guard.push_back(')');
      writer_.BlockLine(guard);
      writer_.Indent();
      writer_.BlockLine("跳出循环 ()");
      writer_.Dedent();
      writer_.BlockLine(".如果真结束");
    }
    EmitStmt(body);
    if (step != kNone) {
      std::vector<std::string> lines;
      if (TranslateSimple(step, lines)) EmitLines(lines, tree_.stmts[body].end);
    }
  });
  loop_spans_.pop_back();
  contexts_.pop_back();
  writer_.BlockLine(tail);
  return !Failed();
}

bool Translator::EmitWhile(const Stmt& s) {
  const auto flag = loop_flags_.find(static_cast<NodeId>(&s - tree_.stmts.data()));
  if (flag != loop_flags_.end()) return EmitWhileWithIncrement(s, flag->second);
  return EmitLoopHead(s.expr, ".判断循环首 (", ".判断循环尾 ()", kNone, s.body);
}

// True when a break or continue in the statement leaves the loop around it.
bool Translator::HasLoopExit(NodeId id) const {
  const Stmt& s = tree_.stmts[id];
  switch (s.kind) {
    case StmtKind::kBreak: case StmtKind::kContinue: case StmtKind::kSwitch:
      return true;
    case StmtKind::kBlock:
      for (std::uint32_t i = 0; i < s.list_count; ++i) {
        if (HasLoopExit(tree_.lists[s.list_begin + i])) return true;
      }
      return false;
    case StmtKind::kIf:
      return HasLoopExit(s.body) || (s.other != kNone && HasLoopExit(s.other));
    default:
      return false;  // the loops inside have their own
  }
}

// A condition that changes a variable ("while (--k)") is lines at the end
// of the body, written again before each 到循环尾 (), which goes to the test:
//   .循环判断首 () / body / k ＝ k － 1 / .循环判断尾 (k ≠ 0)
// With an increment after the test ("while (n-- > 0)"), the truth is kept
// in a local first: 循环条件 ＝ n ＞ 0 / n ＝ n － 1 / .循环判断尾 (循环条件).
bool Translator::EmitDo(const Stmt& s) {
  if (s.expr != kNone && tree_.exprs[s.expr].kind == ExprKind::kNumber &&
      Text(tree_.exprs[s.expr].token) == "0" && !HasLoopExit(s.body)) {
    // "do { ... } while (0)", the body of a statement macro: it runs once.
    EmitStmt(s.body);
    return !Failed();
  }
  if (NeedsSplit(s.expr)) return Fail("condition needs short-circuit", s.expr);
  const auto flag = loop_flags_.find(static_cast<NodeId>(&s - tree_.stmts.data()));
  std::vector<std::string> tail_lines;
  std::string test;
  if (flag == loop_flags_.end()) {
    if (!CheckCondition(s.expr)) return false;
    WriteBool(s.expr, 0, test);
  } else {
    if (HasHiddenShortCircuit(s.expr)) return Fail("condition needs short-circuit", s.expr);
    hoist_.Reset();
    hoist_.allowed = hoist_.post_allowed = true;
    WriteBool(s.expr, 0, test);
    if (!CheckHoisted({s.expr})) {
      if (std::string_view(failure_.reason) == "side effect inside an expression") {
        failure_.reason = "side effect in a condition";
      }
      return false;
    }
    tail_lines = std::move(hoist_.pre);
    if (!hoist_.post.empty()) {
      const std::string& name = bindings_[flag->second].e_name;
      tail_lines.push_back(name + " ＝ " + test);
      tail_lines.insert(tail_lines.end(), hoist_.post.begin(), hoist_.post.end());
      test = name;
      used_temps_.push_back(flag->second);
    }
    hoist_.Reset();
  }
  writer_.BlockLine(".循环判断首 ()");
  contexts_.push_back({true, kNone, &tail_lines});
  loop_spans_.emplace_back(s.first, s.end);
  EmitInBlock([&] {
    EmitStmt(s.body);
    EmitLines(tail_lines, s.end);
  });
  loop_spans_.pop_back();
  contexts_.pop_back();
  writer_.BlockLine(".循环判断尾 (" + test + ")");
  return !Failed();
}

bool Translator::EmitFor(const Stmt& s) {
  const auto flag = loop_flags_.find(static_cast<NodeId>(&s - tree_.stmts.data()));
  if (flag == loop_flags_.end() && EmitCountingLoop(s)) return true;
  failure_ = {};
  if (s.step != kNone) {
    std::vector<std::string> probe;
    if (!TranslateSimple(s.step, probe)) return false;
  }
  if (s.init != kNone) {
    const Stmt& init = tree_.stmts[s.init];
    writer_.CommentsBefore(init.first);
    const bool ok = init.kind == StmtKind::kDeclaration
                        ? EmitDeclaration(init)
                        : EmitExpressionStatement(init.expr, init.end);
    if (!ok) return false;
    writer_.Account(init.first, init.end);
  }
  if (flag != loop_flags_.end()) return EmitWhileWithIncrement(s, flag->second);
  return EmitLoopHead(s.expr, ".判断循环首 (", ".判断循环尾 ()", s.step, s.body);
}

bool Translator::WrittenIn(const Binding& b, std::uint32_t first, std::uint32_t end) const {
  auto it = std::lower_bound(b.uses.begin(), b.uses.end(), std::make_pair(first, std::uint8_t{0}));
  for (; it != b.uses.end() && it->first < end; ++it) {
    if (it->second & kWrite) return true;
  }
  return false;
}

bool Translator::IsStableBound(NodeId id, std::uint32_t first, std::uint32_t end) const {
  const Expr& e = tree_.exprs[id];
  switch (e.kind) {
    case ExprKind::kNumber: {
      const auto n = DecimalLiteral(Text(e.token));
      return n && n->kind == ValueKind::kInt;
    }
    case ExprKind::kChar:
      return true;
    case ExprKind::kName: {
      const Binding* b = BindingOf(id);
      if (b == nullptr) return Kind(id) == ValueKind::kInt;  // a macro constant
      return Kind(id) == ValueKind::kInt && !b->address_taken && !WrittenIn(*b, first, end);
    }
    case ExprKind::kUnary:
      return e.op == Op::kMinus && IsStableBound(e.a, first, end);
    case ExprKind::kBinary: {
      const Op op = e.op;
      return (op == Op::kPlus || op == Op::kMinus || op == Op::kStar) && IsStableBound(e.a, first, end) &&
             IsStableBound(e.b, first, end);
    }
    default:
      return false;
  }
}

// Whether the value the counter has after the loop can be read: the next
// use after the loop, and the first use in every enclosing loop before
// this one (its next round), must be a plain write, or there must be none.
bool Translator::UsedAfterLoop(const Binding& b, const Stmt& loop) const {
  const auto first_use = [&](std::uint32_t from, std::uint32_t to) -> const std::pair<std::uint32_t, std::uint8_t>* {
    auto it = std::lower_bound(b.uses.begin(), b.uses.end(), std::make_pair(from, std::uint8_t{0}));
    return it != b.uses.end() && it->first < to ? &*it : nullptr;
  };
  const auto reads = [](const std::pair<std::uint32_t, std::uint8_t>* use) {
    return use != nullptr && (use->second & kRead);
  };
  std::uint32_t pos = loop.end;
  for (auto it = loop_spans_.rbegin(); it != loop_spans_.rend(); ++it) {
    if (reads(first_use(pos, it->second))) return true;
    if (reads(first_use(it->first, loop.first))) return true;
    pos = it->second;
  }
  return reads(first_use(pos, function_->end));
}

// ".变量循环首" where the C loop provably runs the same rounds: an integer
// counter set in the init, a constant step, a bound of integer constants
// and variables the body does not change, and a counter that the body does
// not assign and nothing reads after the loop.
bool Translator::EmitCountingLoop(const Stmt& s) {
  if (s.init == kNone || s.expr == kNone || s.step == kNone) return false;
  const Stmt& init = tree_.stmts[s.init];
  std::uint32_t counter = kNone;
  NodeId start = kNone;
  if (init.kind == StmtKind::kDeclaration && init.list_count == 1) {
    const NodeId d_id = tree_.lists[init.list_begin];
    const Declarator& d = tree_.declarators[d_id];
    if (d.init == kNone || d.dims_count > 0 || d.pointers > 0 || init.type.is_static) return false;
    counter = declarator_binding_[d_id];
    start = d.init;
  } else if (init.kind == StmtKind::kExpression) {
    const Expr& e = tree_.exprs[init.expr];
    if (e.kind != ExprKind::kAssign || e.op != Op::kAssign ||
        tree_.exprs[e.a].kind != ExprKind::kName) {
      return false;
    }
    counter = expr_binding_[e.a];
    start = e.b;
  }
  if (counter == kNone) return false;
  const Binding& b = bindings_[counter];
  if (b.opaque || b.is_array || b.pointers > 0 || b.address_taken || b.reference ||
      ScalarKind(b.type) != ValueKind::kInt || b.type.base == BaseType::kUnsignedChar ||
      b.type.base == BaseType::kChar) {
    return false;
  }
  const auto is_counter = [&](NodeId e) {
    return tree_.exprs[e].kind == ExprKind::kName && expr_binding_[e] == counter;
  };
  // The condition, counter on the left.
  const Expr& cond = tree_.exprs[s.expr];
  if (cond.kind != ExprKind::kBinary) return false;
  Op op = cond.op;
  NodeId bound;
  if (is_counter(cond.a)) {
    bound = cond.b;
  } else if (is_counter(cond.b)) {
    bound = cond.a;
    op = op == Op::kLess           ? Op::kGreater
         : op == Op::kGreater      ? Op::kLess
         : op == Op::kLessEqual    ? Op::kGreaterEqual
         : op == Op::kGreaterEqual ? Op::kLessEqual
                                   : Op::kNone;
  } else {
    return false;
  }
  if (op != Op::kLess && op != Op::kGreater && op != Op::kLessEqual && op != Op::kGreaterEqual) {
    return false;
  }
  // The step.
  long long step = 0;
  const Expr& st = tree_.exprs[s.step];
  if ((st.kind == ExprKind::kPostfix || st.kind == ExprKind::kUnary) && is_counter(st.a)) {
    step = st.op == Op::kIncrement ? 1 : st.op == Op::kDecrement ? -1 : 0;
  } else if (st.kind == ExprKind::kAssign && is_counter(st.a) &&
             tree_.exprs[st.b].kind == ExprKind::kNumber) {
    const auto n = DecimalLiteral(Text(tree_.exprs[st.b].token));
    const Op o = st.op;
    if (n && n->kind == ValueKind::kInt && n->text.size() < 10 &&
        (o == Op::kPlusAssign || o == Op::kMinusAssign)) {
      step = std::stoll(n->text) * (o == Op::kPlusAssign ? 1 : -1);
    }
  }
  if (step == 0) return false;
  if ((step > 0) != (op == Op::kLess || op == Op::kLessEqual)) return false;
  if (step < 0 && (b.type.base == BaseType::kUnsigned || b.type.base == BaseType::kUnsignedLongLong ||
                   b.type.base == BaseType::kUnsignedShort)) {
    return false;
  }
  const Stmt& body = tree_.stmts[s.body];
  if (!IsStableBound(bound, s.first, s.end) || WrittenIn(b, body.first, body.end) ||
      UsedAfterLoop(b, s)) {
    return false;
  }
  std::string line = ".变量循环首 (";
  WriteValueFor(ValueKind::kInt, start, line, b.type.base);
  line.append(", ");
  WriteOffset(bound, op == Op::kLess ? -1 : op == Op::kGreater ? 1 : 0, line);
  line.append(", ").append(std::to_string(step)).append(", ").append(b.e_name).append(")");
  if (Failed() || HasHiddenShortCircuit(start)) {
    failure_ = {};
    return false;
  }
  writer_.BlockLine(line);
  contexts_.push_back({true, kNone});
  loop_spans_.emplace_back(s.first, s.end);
  EmitBody(s.body);
  loop_spans_.pop_back();
  contexts_.pop_back();
  writer_.BlockLine(".变量循环尾 ()");
  writer_.Account(s.init == kNone ? s.first : tree_.stmts[s.init].first, tree_.stmts[s.init].end);
  return true;
}

bool Translator::EmitReturnValue(NodeId value, std::uint32_t end_token) {
  const Expr& v = tree_.exprs[value];
  if (v.kind == ExprKind::kConditional) {
    const Emit then = [this, &v, end_token] {
      if (!EmitReturnValue(v.b, end_token)) Fail("conditional expression", v.b);
    };
    const Emit otherwise = [this, &v, end_token] {
      if (!EmitReturnValue(v.c, end_token)) Fail("conditional expression", v.c);
    };
    return EmitIf(v.a, then, &otherwise);
  }
  const ValueKind kind = Kind(value);
  if (kind == ValueKind::kBool && (return_kind_ != ValueKind::kBool || NeedsSplit(value))) {
    const bool as_bool = return_kind_ == ValueKind::kBool;
    const Emit then = [this, as_bool, end_token] {
      writer_.Line(as_bool ? "返回 (真)" : "返回 (1)", end_token);
    };
    const Emit otherwise = [this, as_bool, end_token] {
      writer_.Line(as_bool ? "返回 (假)" : "返回 (0)", end_token);
    };
    return EmitIf(value, then, &otherwise);
  }
  hoist_.Reset();
  hoist_.allowed = true;
  std::string line = "返回 (";
  WriteValueFor(return_kind_, value, line,
                function_->return_pointers == 0 ? function_->return_type.base : BaseType::kNone);
  line.push_back(')');
  std::vector<std::string> lines;
  if (!FinishHoist({value}, std::move(line), lines)) return false;
  return EmitLines(lines, end_token);
}

bool Translator::EmitReturn(const Stmt& s) {
  if (s.expr == kNone) {
    writer_.Line("返回 ()", s.end);
    return true;
  }
  return EmitReturnValue(s.expr, s.end);
}

// --- functions and the whole source -----------------------------------------

void Translator::TranslateFunction(const Function& f) {
  function_ = &f;
  may_be_unsigned_ = true;
  Resolve(f);
  may_be_unsigned_ = MayBeUnsigned(f);
  return_kind_ = f.return_pointers > 0
                     ? (f.return_type.base == BaseType::kChar ? ValueKind::kText : ValueKind::kUnknown)
                     : ScalarKind(f.return_type);
  const Stmt& body = tree_.stmts[f.body];
  writer_.Account(f.first, body.first);
  used_temps_.clear();
  unknown_calls_.clear();
  if (!temp_order_.empty() || !loop_flags_.empty() || !switch_values_.empty()) {
    // The head declares them, but only the body tells which a statement
    // kept as C leaves unused: a first pass over it, written and taken back.
    const Writer::Mark mark = writer_.Save();
    const std::size_t used_helpers = used_helpers_.size();
    EmitStmt(f.body);
    writer_.Restore(mark);
    used_helpers_.resize(used_helpers);
    NameUsedTemps();
    NameUsedSwitchValues();
  }
  WriteHead(f);
  writer_.EmptyLine();
  WriteKeptHead(f);
  EmitStmt(f.body);
  function_ = nullptr;
}

// Whether ComputeIsUnsigned can be true for some expression of f: its
// answer rests on an unsigned variable, a cast to unsigned, or a literal
// that C may make unsigned. Called after Resolve, which declares f's
// variables. Example: false for "float f(float x) { return x * 2; }".
bool Translator::MayBeUnsigned(const Function& f) const {
  if (has_unsigned_cast_ || f.unsigned_literals) return true;
  for (const Binding& b : bindings_) {
    if (b.type.base == BaseType::kUnsigned) return true;
  }
  return false;
}

// A directive between the functions that E misses nothing by: an #if
// resolved by the lexer (see preprocess.h), a #pragma.
bool Translator::IsUnderstoodDirective(const TopItem& item) const {
  return item.end == item.first + 1 && tokens_.code[item.first].kind == TokenKind::kPreprocessor &&
         (ClassifyDirective(DirectiveWord(Text(item.first))) != DirectiveKind::kKept ||
          macros_.IsExpanded(Text(item.first)));
}

std::string_view Translator::IncludedHeader(const TopItem& item) const {
  if (headers_ == nullptr || item.end != item.first + 1 ||
      tokens_.code[item.first].kind != TokenKind::kPreprocessor) {
    return {};
  }
  return QuotedIncludeName(Text(item.first));
}

void Translator::Run() {
  for (const TopItem& item : tree_.items) {
    if (item.kind == TopKind::kOther) LearnStructs(item.first, item.end);
  }
  // A header's functions are not translated: a call of one is a call of a
  // subroutine defined elsewhere.
  for (const Function& f : tree_.functions) {
    if (f.name_token != kNone && f.return_type.base == BaseType::kNamed && f.return_pointers == 0) {
      function_results_.emplace(Text(f.name_token), f.return_type);
    }
    if (f.name_token != kNone && f.name_token >= first_own_) {
      defined_functions_.insert(Text(f.name_token));
      if (f.return_type.base == BaseType::kNamed && f.return_pointers == 0) {
        struct_results_.emplace(Text(f.name_token), f.return_type);
      }
    }
  }
  definitions_.Read(source_, tokens_, tree_, first_own_);
  if (first_own_ > 0) {
    // What the headers define is written when the file names it.
    std::unordered_set<std::string_view> named;
    for (std::uint32_t t = first_own_; t < tokens_.code.size(); ++t) {
      if (tokens_.code[t].kind == TokenKind::kIdentifier) named.insert(Text(t));
    }
    definitions_.KeepUsed([&named](std::string_view name) { return named.count(name) > 0; });
    writer_.PassOver(first_own_);
  }
  const std::vector<std::string> definition_lines = definitions_.Lines();
  for (const std::string& line : definition_lines) {
    if (line.empty()) {
      writer_.EmptyLine();
    } else {
      writer_.BlockLine(line);
    }
  }
  // The blocks' last empty line is also the one before the first subroutine.
  const std::size_t after_definitions = definition_lines.empty() ? 0 : writer_.LineCount();

  // E takes one subroutine of a name. C has two definitions of one only
  // where the preprocessor picks one of them (variants for other targets):
  // the later ones are translated under a name of their own, "f_2", with a
  // note, and calls still go to the first.
  std::unordered_set<std::string> written;
  bool nested_missing_noted = false;
  for (std::size_t index = 0; index < tree_.items.size(); ++index) {
    const TopItem& item = tree_.items[index];
    if (item.first < first_own_) continue;
    const Definitions::Use use = definitions_.UseOf(index);
    if (use == Definitions::Use::kBlocks) {
      const auto [taken, end] = definitions_.CommentsTaken(index);
      if (taken != 0xFFFFFFFFu) {
        writer_.CommentsBeforeOffset(taken, end);
      } else {
        writer_.CommentsBefore(item.first);
      }
      writer_.Account(item.first, item.end);
    } else if (item.kind == TopKind::kFunction) {
      const Function& f = tree_.functions[item.index];
      if (writer_.LineCount() > 0 && writer_.LineCount() != after_definitions) writer_.EmptyLine();
      writer_.CommentsBefore(item.first);
      subroutine_name_.clear();
      if (f.name_token != kNone && !written.emplace(Text(f.name_token)).second) {
        for (int n = 2; subroutine_name_.empty() || written.count(subroutine_name_) > 0 ||
                        defined_functions_.count(subroutine_name_) > 0; ++n) {
          subroutine_name_ = std::string(Text(f.name_token)) + "_" + std::to_string(n);
        }
        written.insert(subroutine_name_);
      }
      const std::size_t head_line = writer_.LineCount() + 1;
      TranslateFunction(f);
      if (!subroutine_name_.empty()) {
        writer_.NoteOnce(subroutine_name_, head_line, "function defined twice", Text(f.name_token));
        subroutine_name_.clear();
      }
    } else if (const std::string_view header = IncludedHeader(item); !header.empty()) {
      // "#include "v.h"" of a whole file: read ahead, or named in a note.
      writer_.CommentsBefore(item.first);
      std::string_view line = Text(item.first);
      line = line.substr(0, line.find_first_of("\r\n"));
      bool read = false;
      for (const FullHeader& h : headers_->read) read = read || h.name == header;
      for (const std::string& name : headers_->also_named) read = read || name == header;
      if (read) {
        writer_.BlockLine("' " + std::string(line));
      } else {
        writer_.NotedComment(line, "header not read", header);
      }
      writer_.Account(item.first, item.end);
      // The headers that the file's own headers include and that were not
      // found: each named once, after the first "#include" line.
      if (!nested_missing_noted) {
        nested_missing_noted = true;
        std::unordered_set<std::string_view> direct;
        for (const TopItem& other : tree_.items) {
          if (other.first >= first_own_) direct.insert(IncludedHeader(other));
        }
        for (const std::string& name : headers_->missing) {
          if (direct.count(name) == 0) writer_.NotedComment("#include \"" + name + "\"", "header not read", name);
        }
      }
    } else if (IsTypeAlias(item) || use == Definitions::Use::kComment ||
               IsUnderstoodDirective(item)) {
      // Nothing for E to declare: each use of the name is the type it names.
      writer_.CommentsBefore(item.first);
      std::string_view text = writer_.SourceText(item.first, item.end);
      while (!text.empty()) {
        const std::size_t cut = text.find('\n');
        std::string_view line = text.substr(0, cut);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        writer_.BlockLine("' " + std::string(line));
        text.remove_prefix(cut == std::string_view::npos ? text.size() : cut + 1);
      }
      writer_.Account(item.first, item.end);
    } else {
      writer_.CommentsBefore(item.first);
      writer_.Kept(item.first, item.end, item.reason, writer_.Piece(item.first, item.end));
    }
  }
  writer_.CommentsBefore(static_cast<std::uint32_t>(tokens_.code.size() - 1));
  // After the translated subroutines, as the other generated ones.
  if (!definitions_.InitialiserLines().empty()) {
    if (writer_.LineCount() > 0 && writer_.LineCount() != after_definitions) writer_.EmptyLine();
    writer_.BlockLine(".子程序 " + std::string(kGlobalsInitialiser));
    writer_.EmptyLine();
    writer_.NotedComment("程序启动时调用一次，给全局变量赋初值", "call once at start-up: the globals' initial values",
                         kGlobalsInitialiser);
    for (const std::string& line : definitions_.InitialiserLines()) writer_.BlockLine(line);
  }
  WriteHelpers();
  KeepUseLists();
}

void Translator::UseHelper(std::string_view name) {
  if (std::find(used_helpers_.begin(), used_helpers_.end(), name) != used_helpers_.end()) return;
  used_helpers_.push_back(name);
  if (const Helper* helper = HelperSubroutine(name)) {
    for (std::string_view callee : helper->calls) UseHelper(callee);
  }
}

// The helpers the text calls, once each, after its own subroutines.
void Translator::WriteHelpers() {
  for (const Helper& helper : HelperSubroutines()) {
    if (std::find(used_helpers_.begin(), used_helpers_.end(), helper.name) == used_helpers_.end()) {
      continue;
    }
    if (writer_.LineCount() > 0) writer_.EmptyLine();
    for (std::string_view line : helper.lines) {
      if (line.empty()) {
        writer_.EmptyLine();
        continue;
      }
      int levels = 0;
      while (line.starts_with("    ")) {
        line.remove_prefix(4);
        ++levels;
      }
      for (int k = 0; k < levels; ++k) writer_.Indent();
      writer_.BlockLine(line);
      for (int k = 0; k < levels; ++k) writer_.Dedent();
    }
  }
}

Translation TranslateSource(std::string_view source, Workspace& workspace) {
  return TranslateSource(source, workspace, nullptr);
}

namespace {

// The "#define" and "#undef" lines of source above its first "#include
// "NAME"", which the headers see as a compiler shows them to them
// ("#define JPEG_INTERNALS" before "#include "jpeglib.h"").
std::string DefinesBeforeIncludes(std::string_view source) {
  std::string defines;
  bool continued = false;
  while (!source.empty()) {
    const std::size_t cut = source.find('\n');
    const std::string_view line = source.substr(0, cut == std::string_view::npos ? source.size() : cut + 1);
    source.remove_prefix(line.size());
    std::string_view trimmed = line;
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r')) trimmed.remove_suffix(1);
    const std::size_t hash = trimmed.find_first_not_of(" \t");
    const bool directive = !continued && hash != std::string_view::npos && trimmed[hash] == '#';
    if (directive && !QuotedIncludeName(trimmed.substr(hash)).empty()) break;
    const std::string_view word = directive ? DirectiveWord(trimmed.substr(hash)) : std::string_view();
    if (continued || word == "define" || word == "undef") {
      defines.append(trimmed).append("\r\n");
      continued = trimmed.ends_with('\\');
    }
  }
  return defines;
}


// Tokens and tree of text in workspace, its macros expanded: the text the
// tokens now lie in (text itself when it has no macro to expand).
std::string_view LexAndParse(std::string_view text, Workspace& workspace) {
  Lex(text, workspace.tokens);
  workspace.macros.Clear();
  const std::string_view expanded = workspace.macros.Expand(text, workspace.tokens, workspace.expanded_text);
  ParseUnit(expanded, workspace.tokens, workspace.tree, workspace.word_classes, workspace.expr_depths);
  return expanded;
}

// The translation of the tree in workspace; the code tokens before
// first_own are those of the headers.
Translation TranslateParsed(std::string_view text, Workspace& workspace, const FullHeaders* headers,
                            std::uint32_t first_own) {
  Translation result;
  Writer writer(text, workspace.tokens, workspace.accounted);
  Translator translator(text, workspace.tree, writer, workspace);
  if (headers != nullptr) translator.UseHeaders(*headers, first_own);
  translator.Run();
  result.unaccounted_tokens = writer.UnaccountedTokens();
  result.conversion = writer.Finish();
  return result;
}

}  // namespace

Translation TranslateSource(std::string_view source, Workspace& workspace,
                            const FullHeaders* headers) {
  if (headers != nullptr && !headers->read.empty()) {
    // The headers are lexed and parsed ahead of the source, as a compiler
    // reads them, so that their typedefs are known where the source uses
    // them; nothing of them is written but the definitions it uses. The
    // notes count lines of the E text, which the headers do not shift.
    std::string text = DefinesBeforeIncludes(source);
    std::size_t size = text.size() + source.size();
    for (const FullHeader& header : headers->read) size += header.text.size() + 2;
    text.reserve(size);
    for (const FullHeader& header : headers->read) text.append(header.text).append("\r\n");
    const auto own = static_cast<std::uint32_t>(text.size());
    text.append(source);
    if (text.size() < 0xFFFFFFF0u) {
      const std::string_view expanded = LexAndParse(text, workspace);
      // A header that does not end where it should (an unclosed comment,
      // brace or "#if" running on into the source) would take the source's
      // text with it: then the source is converted without the headers.
      std::uint32_t first_own = 0;
      const std::vector<Token>& code = workspace.tokens.code;
      while (first_own < code.size() && UserBegin(workspace.tokens, first_own) < own) ++first_own;
      bool clean = first_own == 0 || UserEnd(workspace.tokens, first_own - 1) <= own;
      for (const TopItem& item : workspace.tree.items) {
        if (item.first < first_own && item.end > first_own) clean = false;
      }
      // Nothing of the headers is left open over the source.
      if (!EndsClosed(std::string_view(text).substr(0, own))) clean = false;
      for (const Token& comment : workspace.tokens.comments) {
        if (comment.offset < own && comment.offset + comment.length > own) clean = false;
      }
      if (clean) return TranslateParsed(expanded, workspace, headers, first_own);
    }
    FullHeaders none;
    none.missing = headers->missing;
    for (const FullHeader& header : headers->read) none.missing.push_back(header.name);
    none.missing.insert(none.missing.end(), headers->also_named.begin(), headers->also_named.end());
    return TranslateSource(source, workspace, &none);
  }
  Translation result;
  if (source.size() >= 0xFFFFFFF0u) {
    // Beyond the lexer's 32-bit offsets: kept as it is, as one note.
    result.conversion.text = ".版本 2\r\n\r\n' C: (source too large)\r\n";
    result.conversion.notes.push_back({3, "source too large", ""});
    return result;
  }
return TranslateParsed(LexAndParse(source, workspace), workspace, headers, 0);
}

Translation TranslateSource(std::string_view source) {
  Workspace workspace;
  return TranslateSource(source, workspace);
}

}  // namespace c2e::full
