// The library pieces of runtime/musl/, built exactly as the interpreter is built (against musl,
// without libstdc++'s code, so without gtest): the red-black tree steps checked against the
// tree's invariants after every change, the hash table's growth, the allocator's classes, large
// blocks, alignment and reuse, and the end of the process where an exception would be thrown.
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

int g_failures = 0;

#define CHECK(condition)                                                          \
  do {                                                                            \
    if (!(condition)) {                                                           \
      std::fprintf(stderr, "%s:%d: CHECK(%s)\n", __FILE__, __LINE__, #condition); \
      ++g_failures;                                                               \
    }                                                                             \
  } while (false)

// A small deterministic generator: the same sequence of operations on every run.
uint32_t g_state = 12345;
uint32_t Random() {
  g_state = g_state * 1103515245u + 12345u;
  return g_state >> 8;
}

using Node = std::_Rb_tree_node_base;

// The black height below `node`, or -1 where a rule is broken: a red node with a red child,
// a child whose parent link is wrong, or two paths with different counts of black nodes.
int BlackHeight(const Node* node) {
  if (node == nullptr) return 1;
  for (const Node* child : {node->_M_left, node->_M_right}) {
    if (child == nullptr) continue;
    if (child->_M_parent != node) return -1;
    if (node->_M_color == std::_S_red && child->_M_color == std::_S_red) return -1;
  }
  int left = BlackHeight(node->_M_left);
  int right = BlackHeight(node->_M_right);
  if (left < 0 || left != right) return -1;
  return left + (node->_M_color == std::_S_black ? 1 : 0);
}

template <typename Tree>
bool IsValidTree(const Tree& tree) {
  const Node* header = tree.end()._M_node;
  const Node* root = header->_M_parent;
  if (tree.empty()) {
    return root == nullptr && header->_M_left == header && header->_M_right == header;
  }
  if (root->_M_parent != header || root->_M_color != std::_S_black) return false;
  if (header->_M_left != Node::_S_minimum(root) || header->_M_right != Node::_S_maximum(root)) {
    return false;
  }
  return BlackHeight(root) > 0;
}

// Every insertion and erasure of a long random sequence against a sorted vector.
void CheckMapAgainstSortedVector() {
  std::map<int, int> tree;
  std::vector<int> reference;
  for (int step = 0; step < 20000; ++step) {
    int key = static_cast<int>(Random() % 500);
    auto found = std::lower_bound(reference.begin(), reference.end(), key);
    bool present = found != reference.end() && *found == key;
    if (Random() % 3 != 0) {
      tree.emplace(key, key * 2);
      if (!present) reference.insert(found, key);
    } else {
      CHECK(tree.erase(key) == (present ? 1u : 0u));
      if (present) reference.erase(found);
    }
    if (step % 97 == 0 || tree.size() < 8) {
      CHECK(IsValidTree(tree));
      CHECK(tree.size() == reference.size());
      CHECK(std::equal(reference.begin(), reference.end(), tree.begin(), tree.end(),
                       [](int key, const auto& entry) { return entry.first == key; }));
      // Walking back from the end meets every key again, in reverse.
      CHECK(std::equal(reference.rbegin(), reference.rend(), tree.rbegin(), tree.rend(),
                       [](int key, const auto& entry) { return entry.first == key; }));
    }
  }
  CHECK(IsValidTree(tree));
  // Erasing everything from the front, then from an iterator in the middle, empties the tree.
  while (tree.size() > 100) tree.erase(tree.begin());
  CHECK(IsValidTree(tree));
  while (!tree.empty()) tree.erase(std::next(tree.begin(), static_cast<long>(tree.size() / 2)));
  CHECK(IsValidTree(tree));
  CHECK(tree.begin() == tree.end());
}

// Ascending and descending runs (the rotations' worst cases), equal keys, and iterators to other
// nodes that stay valid across an erasure.
void CheckOrderedRunsAndStableIterators() {
  std::set<int> ascending;
  std::set<int> descending;
  for (int i = 0; i < 4096; ++i) {
    ascending.insert(i);
    descending.insert(4096 - i);
  }
  CHECK(IsValidTree(ascending));
  CHECK(IsValidTree(descending));
  CHECK(*ascending.begin() == 0 && *ascending.rbegin() == 4095);

  std::multiset<std::string> names;
  for (int i = 0; i < 300; ++i) names.insert(std::string(1, static_cast<char>('a' + i % 7)));
  CHECK(IsValidTree(names));
  CHECK(names.count("c") == 43);
  auto kept = names.find("g");
  names.erase(names.lower_bound("c"), names.upper_bound("c"));
  CHECK(IsValidTree(names));
  CHECK(*kept == "g");
  CHECK(names.count("c") == 0 && names.size() == 257);
}

void CheckHashTable() {
  std::unordered_map<std::string, int> table;
  for (int i = 0; i < 10000; ++i) table["NAME" + std::to_string(i)] = i;
  CHECK(table.size() == 10000);
  CHECK(table.load_factor() <= table.max_load_factor());
  for (int i = 0; i < 10000; i += 2) CHECK(table.erase("NAME" + std::to_string(i)) == 1);
  bool all_found = true;
  for (int i = 1; i < 10000; i += 2) {
    auto found = table.find("NAME" + std::to_string(i));
    all_found = all_found && found != table.end() && found->second == i;
  }
  CHECK(all_found);
  CHECK(table.find("NAME0") == table.end());
  table.reserve(50000);
  CHECK(table.bucket_count() >= 50000);
  CHECK(table.size() == 5000 && table.count("NAME9999") == 1);
  // Equal texts hash equally; a one-byte difference moves the hash.
  std::hash<std::string> hash;
  CHECK(hash(std::string("DIR1.LST")) == hash(std::string("DIR1.LST")));
  CHECK(hash(std::string("DIR1.LST")) != hash(std::string("DIR2.LST")));
}

bool IsAligned(const void* pointer, size_t alignment) {
  return reinterpret_cast<uintptr_t>(pointer) % alignment == 0;
}

void CheckAllocator() {
  // Every size up to beyond the largest class: aligned, writable to its usable size, distinct.
  std::vector<unsigned char*> blocks;
  for (size_t size = 0; size < 70000; size = size * 3 / 2 + 1) {
    auto* block = static_cast<unsigned char*>(std::malloc(size));
    CHECK(block != nullptr && IsAligned(block, 16));
    CHECK(malloc_usable_size(block) >= size);
    std::memset(block, static_cast<int>(size & 0xFF), malloc_usable_size(block));
    blocks.push_back(block);
  }
  for (size_t i = 0; i < blocks.size(); ++i) {
    for (size_t j = i + 1; j < blocks.size(); ++j) CHECK(blocks[i] != blocks[j]);
  }
  for (unsigned char* block : blocks) std::free(block);

  // A freed block is reused, and calloc clears what its last owner left.
  auto* first = static_cast<unsigned char*>(std::malloc(100));
  std::memset(first, 0xAB, 100);
  std::free(first);
  auto* cleared = static_cast<unsigned char*>(std::calloc(10, 10));
  CHECK(cleared == first);
  bool zero = true;
  for (int i = 0; i < 100; ++i) zero = zero && cleared[i] == 0;
  CHECK(zero);
  std::free(cleared);
  errno = 0;
  volatile size_t half = SIZE_MAX / 2;
  CHECK(std::calloc(half, 4) == nullptr && errno == ENOMEM);

  // Growing one block from a few bytes to several mappings keeps its bytes.
  auto* grown = static_cast<unsigned char*>(std::malloc(10));
  for (int i = 0; i < 10; ++i) grown[i] = static_cast<unsigned char>(i);
  for (size_t size = 30; size <= (size_t{8} << 20); size *= 3) {
    grown = static_cast<unsigned char*>(std::realloc(grown, size));
    CHECK(grown != nullptr);
    grown[size - 1] = 0x5A;
  }
  bool kept = true;
  for (int i = 0; i < 10; ++i) kept = kept && grown[i] == i;
  CHECK(kept);
  grown = static_cast<unsigned char*>(std::realloc(grown, 20));
  CHECK(grown != nullptr && grown[9] == 9);
  std::free(grown);
  std::free(nullptr);

  for (size_t alignment : {size_t{32}, size_t{64}, size_t{4096}, size_t{65536}}) {
    void* block = std::aligned_alloc(alignment, 3 * alignment);
    CHECK(block != nullptr && IsAligned(block, alignment));
    CHECK(malloc_usable_size(block) >= 3 * alignment);
    std::memset(block, 1, 3 * alignment);
    block = std::realloc(block, 40 * alignment);
    CHECK(block != nullptr);
    std::free(block);
    void* other = nullptr;
    CHECK(posix_memalign(&other, alignment, 100) == 0 && IsAligned(other, alignment));
    std::free(other);
  }
  void* unused = nullptr;
  CHECK(posix_memalign(&unused, 24, 100) == EINVAL);
  CHECK(std::aligned_alloc(48, 96) == nullptr && errno == EINVAL);

  // Many small blocks, more than the first region holds, all usable.
  std::vector<std::string> names;
  for (int i = 0; i < 200000; ++i)
    names.push_back(std::string(40, static_cast<char>('A' + i % 26)));
  CHECK(names[199999][39] == 'A' + 199999 % 26);
}

// What the status and standard error of a child running `action` were.
struct Ending {
  int status = 0;
  std::string error_text;
};

template <typename Action>
Ending RunInChild(Action action) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    dup2(pipe_ends[1], STDERR_FILENO);
    action();
    _exit(0);
  }
  close(pipe_ends[1]);
  Ending ending;
  char buffer[512];
  ssize_t got = 0;
  while ((got = read(pipe_ends[0], buffer, sizeof buffer)) > 0) {
    ending.error_text.append(buffer, static_cast<size_t>(got));
  }
  close(pipe_ends[0]);
  waitpid(child, &ending.status, 0);
  return ending;
}

// Where the library would throw, the process ends by SIGABRT after naming what went wrong.
void CheckFailuresEndTheProcess() {
  Ending substring = RunInChild([] {
    std::string text = "ABC";
    volatile size_t position = 5;
    (void)text.substr(position);
  });
  CHECK(WIFSIGNALED(substring.status) && WTERMSIG(substring.status) == SIGABRT);
  CHECK(substring.error_text.find("basic_string::substr") != std::string::npos);
  CHECK(substring.error_text.find("5") != std::string::npos);

  Ending too_long = RunInChild([] {
    std::vector<int> numbers;
    volatile size_t count = SIZE_MAX / 2;
    numbers.reserve(count);
  });
  CHECK(WIFSIGNALED(too_long.status) && WTERMSIG(too_long.status) == SIGABRT);
  CHECK(too_long.error_text.find("vector::reserve") != std::string::npos);

  Ending out_of_memory = RunInChild([] {
    volatile size_t huge = SIZE_MAX / 4;
    void* volatile block = ::operator new(huge);
    (void)block;
  });
  CHECK(WIFSIGNALED(out_of_memory.status) && WTERMSIG(out_of_memory.status) == SIGABRT);
  CHECK(out_of_memory.error_text.find("out of memory") != std::string::npos);
}

}  // namespace

int main() {
  CheckMapAgainstSortedVector();
  CheckOrderedRunsAndStableIterators();
  CheckHashTable();
  CheckAllocator();
  CheckFailuresEndTheProcess();
  if (g_failures != 0) {
    std::fprintf(stderr, "%d checks failed\n", g_failures);
    return 1;
  }
  std::puts("all checks passed");
  return 0;
}
