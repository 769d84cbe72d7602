// The red-black tree steps that std::map and std::set leave to the library: walking to the next
// and previous node, and rebalancing after an insertion or before an erasure.
//
// The tree hangs under a header node: its parent is the root, its left the smallest node, its
// right the largest, and it is red (the root is black), which tells it apart from the root when
// a walk arrives at it. Erasing a node with two children moves its successor into its place
// instead of copying values, so that iterators to every other node stay valid.
#include <map>

namespace std {
namespace {

using Node = _Rb_tree_node_base;

bool IsRed(const Node* node) {
  return node != nullptr && node->_M_color == _S_red;
}

// Sets the link that pointed at `from` (in its parent, or the root) to `to`.
void ReplaceChild(Node* parent, Node* from, Node* to, Node*& root) {
  if (parent == nullptr) {
    root = to;
  } else if (parent->_M_left == from) {
    parent->_M_left = to;
  } else {
    parent->_M_right = to;
  }
}

// Turns `x` down to the left: its right child takes its place.
void RotateLeft(Node* x, Node*& root) {
  Node* y = x->_M_right;
  x->_M_right = y->_M_left;
  if (y->_M_left != nullptr) y->_M_left->_M_parent = x;
  y->_M_parent = x->_M_parent;
  ReplaceChild(x->_M_parent, x, y, root);
  y->_M_left = x;
  x->_M_parent = y;
}

// Turns `x` down to the right: its left child takes its place.
void RotateRight(Node* x, Node*& root) {
  Node* y = x->_M_left;
  x->_M_left = y->_M_right;
  if (y->_M_right != nullptr) y->_M_right->_M_parent = x;
  y->_M_parent = x->_M_parent;
  ReplaceChild(x->_M_parent, x, y, root);
  y->_M_right = x;
  x->_M_parent = y;
}

// The root's parent is the header; the rotations above want it as null while they work.
struct RootView {
  Node& header;
  Node* root;
  explicit RootView(Node& h) : header(h), root(h._M_parent) {
    if (root != nullptr) root->_M_parent = nullptr;
  }
  ~RootView() {
    header._M_parent = root;
    if (root != nullptr) root->_M_parent = &header;
  }
};

Node* Next(Node* x) {
  if (x->_M_right != nullptr) return Node::_S_minimum(x->_M_right);
  Node* parent = x->_M_parent;
  while (x == parent->_M_right) {
    x = parent;
    parent = parent->_M_parent;
  }
  // Past the largest node the walk climbs into the header. When the root is the largest node it
  // climbs once more, from the header to the root, and the header is the answer.
  return x->_M_right != parent ? parent : x;
}

Node* Previous(Node* x) {
  // The header (red, its parent's parent is itself) steps back to the largest node.
  if (x->_M_color == _S_red && x->_M_parent->_M_parent == x) return x->_M_right;
  if (x->_M_left != nullptr) return Node::_S_maximum(x->_M_left);
  Node* parent = x->_M_parent;
  while (x == parent->_M_left) {
    x = parent;
    parent = parent->_M_parent;
  }
  return parent;
}

void FixAfterInsert(Node* x, Node*& root) {
  while (x != root && IsRed(x->_M_parent)) {
    Node* parent = x->_M_parent;
    Node* grandparent = parent->_M_parent;
    bool parent_is_left = parent == grandparent->_M_left;
    Node* uncle = parent_is_left ? grandparent->_M_right : grandparent->_M_left;
    if (IsRed(uncle)) {
      parent->_M_color = _S_black;
      uncle->_M_color = _S_black;
      grandparent->_M_color = _S_red;
      x = grandparent;
      continue;
    }
    if (parent_is_left) {
      if (x == parent->_M_right) {
        RotateLeft(parent, root);
        x = parent;
        parent = x->_M_parent;
      }
      RotateRight(grandparent, root);
    } else {
      if (x == parent->_M_left) {
        RotateRight(parent, root);
        x = parent;
        parent = x->_M_parent;
      }
      RotateLeft(grandparent, root);
    }
    parent->_M_color = _S_black;
    grandparent->_M_color = _S_red;
  }
  root->_M_color = _S_black;
}

// After a black node left the tree, `x` (possibly null, below `parent`) carries an extra black.
void FixAfterErase(Node* x, Node* parent, Node*& root) {
  while (x != root && !IsRed(x)) {
    if (x == parent->_M_left) {
      Node* sibling = parent->_M_right;
      if (IsRed(sibling)) {
        sibling->_M_color = _S_black;
        parent->_M_color = _S_red;
        RotateLeft(parent, root);
        sibling = parent->_M_right;
      }
      if (!IsRed(sibling->_M_left) && !IsRed(sibling->_M_right)) {
        sibling->_M_color = _S_red;
        x = parent;
        parent = x->_M_parent;
        continue;
      }
      if (!IsRed(sibling->_M_right)) {
        sibling->_M_left->_M_color = _S_black;
        sibling->_M_color = _S_red;
        RotateRight(sibling, root);
        sibling = parent->_M_right;
      }
      sibling->_M_color = parent->_M_color;
      parent->_M_color = _S_black;
      sibling->_M_right->_M_color = _S_black;
      RotateLeft(parent, root);
    } else {
      Node* sibling = parent->_M_left;
      if (IsRed(sibling)) {
        sibling->_M_color = _S_black;
        parent->_M_color = _S_red;
        RotateRight(parent, root);
        sibling = parent->_M_left;
      }
      if (!IsRed(sibling->_M_left) && !IsRed(sibling->_M_right)) {
        sibling->_M_color = _S_red;
        x = parent;
        parent = x->_M_parent;
        continue;
      }
      if (!IsRed(sibling->_M_left)) {
        sibling->_M_right->_M_color = _S_black;
        sibling->_M_color = _S_red;
        RotateLeft(sibling, root);
        sibling = parent->_M_left;
      }
      sibling->_M_color = parent->_M_color;
      parent->_M_color = _S_black;
      sibling->_M_left->_M_color = _S_black;
      RotateRight(parent, root);
    }
    x = root;
  }
  if (x != nullptr) x->_M_color = _S_black;
}

// Unlinks `z` and moves its successor into its place when it has two children.
void Unlink(Node* z, Node*& root) {
  // The colour that leaves the tree: z's own, or its successor's when that takes z's place.
  _Rb_tree_color removed_color = z->_M_color;
  Node* x = nullptr;
  Node* x_parent = nullptr;
  if (z->_M_left == nullptr || z->_M_right == nullptr) {
    x = z->_M_left != nullptr ? z->_M_left : z->_M_right;
    x_parent = z->_M_parent;
    if (x != nullptr) x->_M_parent = x_parent;
    ReplaceChild(z->_M_parent, z, x, root);
  } else {
    Node* y = Node::_S_minimum(z->_M_right);
    removed_color = y->_M_color;
    x = y->_M_right;
    if (y->_M_parent == z) {
      x_parent = y;
    } else {
      x_parent = y->_M_parent;
      if (x != nullptr) x->_M_parent = x_parent;
      x_parent->_M_left = x;
      y->_M_right = z->_M_right;
      y->_M_right->_M_parent = y;
    }
    y->_M_left = z->_M_left;
    y->_M_left->_M_parent = y;
    y->_M_parent = z->_M_parent;
    ReplaceChild(z->_M_parent, z, y, root);
    y->_M_color = z->_M_color;
  }
  if (removed_color == _S_black) FixAfterErase(x, x_parent, root);
}

}  // namespace

_Rb_tree_node_base* _Rb_tree_increment(_Rb_tree_node_base* x) noexcept {
  return Next(x);
}

const _Rb_tree_node_base* _Rb_tree_increment(const _Rb_tree_node_base* x) noexcept {
  return Next(const_cast<Node*>(x));
}

_Rb_tree_node_base* _Rb_tree_decrement(_Rb_tree_node_base* x) noexcept {
  return Previous(x);
}

const _Rb_tree_node_base* _Rb_tree_decrement(const _Rb_tree_node_base* x) noexcept {
  return Previous(const_cast<Node*>(x));
}

void _Rb_tree_insert_and_rebalance(const bool insert_left, _Rb_tree_node_base* x,
                                   _Rb_tree_node_base* p, _Rb_tree_node_base& header) noexcept {
  x->_M_parent = p;
  x->_M_left = nullptr;
  x->_M_right = nullptr;
  x->_M_color = _S_red;
  if (insert_left) {
    // The first node goes in left of the header: it is the root, the smallest and the largest.
    p->_M_left = x;
    if (p == &header) {
      header._M_parent = x;
      header._M_right = x;
    } else if (p == header._M_left) {
      header._M_left = x;
    }
  } else {
    p->_M_right = x;
    if (p == header._M_right) header._M_right = x;
  }
  RootView view(header);
  FixAfterInsert(x, view.root);
}

_Rb_tree_node_base* _Rb_tree_rebalance_for_erase(_Rb_tree_node_base* const z,
                                                 _Rb_tree_node_base& header) noexcept {
  // The smallest and largest nodes are found before z leaves, from its neighbours.
  if (header._M_left == z) {
    header._M_left = z->_M_right != nullptr ? Node::_S_minimum(z->_M_right) : z->_M_parent;
  }
  if (header._M_right == z) {
    header._M_right = z->_M_left != nullptr ? Node::_S_maximum(z->_M_left) : z->_M_parent;
  }
  {
    RootView view(header);
    Unlink(z, view.root);
  }
  // The last node gone leaves the empty tree's header: no root, both ends the header itself.
  if (header._M_parent == nullptr) {
    header._M_left = &header;
    header._M_right = &header;
  }
  return z;
}

unsigned int _Rb_tree_black_count(const _Rb_tree_node_base* node,
                                  const _Rb_tree_node_base* root) noexcept {
  unsigned int count = 0;
  for (; node != nullptr; node = node->_M_parent) {
    if (node->_M_color == _S_black) ++count;
    if (node == root) break;
  }
  return count;
}

}  // namespace std
