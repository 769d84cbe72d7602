// The saved system state: the vectors the program takes over with their old contents, and the
// Ctrl-Break checking flag as the user has it. Every end gives back what was taken, and so does
// every command-interpreter call for the time the interpreter runs.
#include "failure/system_state.h"

#include <array>
#include <optional>

#include "console/console.h"
#include "failure/end_state.h"

namespace pell {
namespace {

using ending::State;
using ending::VectorSlot;

// Put back at the end with the timer interrupt masked, so that no tick comes in half-way.
constexpr std::array<uint8_t, 4> kTimerAndKeyboardVectors = {
    dos::kVectorKeyboard, dos::kVectorUserTick, dos::kVectorSpareKeyboard, dos::kVectorSpareTimer};

bool IsTimerOrKeyboardVector(uint8_t number) {
  for (uint8_t listed : kTimerAndKeyboardVectors) {
    if (listed == number) return true;
  }
  return false;
}

VectorSlot& SlotOf(uint8_t number) {
  ending::EndState& state = State();
  for (size_t i = 0; i < state.slot_count; ++i) {
    if (state.slots[i].number == number) return state.slots[i];
  }
  VectorSlot& slot = state.slots[state.slot_count++];
  slot.number = number;
  slot.timer_or_keyboard = IsTimerOrKeyboardVector(number);
  return slot;
}

// At every interpreter call: one pass over the slots, in the order they were taken.
void PutBackTimerAndKeyboardVectors() {
  const ending::EndState& state = State();
  std::optional<uint8_t> mask;
  for (size_t i = 0; i < state.slot_count; ++i) {
    const VectorSlot& slot = state.slots[i];
    if (!slot.saved || !slot.timer_or_keyboard) continue;
    if (!mask) {
      mask = dos::ReadInterruptMask();
      dos::WriteInterruptMask(*mask | dos::kTimerIrqBit);
    }
    dos::SetVector(slot.number, slot.original);
  }
  if (mask) dos::WriteInterruptMask(*mask);
}

void PutBackOtherVectors() {
  const ending::EndState& state = State();
  for (size_t i = 0; i < state.slot_count; ++i) {
    const VectorSlot& slot = state.slots[i];
    if (slot.saved && !slot.timer_or_keyboard) dos::SetVector(slot.number, slot.original);
  }
}

void GiveBackBreakFlag() {
  if (std::optional<bool> user = State().user_break_checking) dos::SetBreakChecking(*user);
}

}  // namespace

namespace ending {

void TakeOverVector(uint8_t number, dos::Vector ours) {
  VectorSlot& slot = SlotOf(number);
  // A vector taken over twice keeps the contents it had before the first time.
  if (!slot.saved) {
    slot.original = dos::GetVector(number);
    slot.saved = true;
  }
  slot.ours = ours;
  dos::SetVector(number, ours);
}

void NoteVector(uint8_t number) {
  VectorSlot& slot = SlotOf(number);
  if (slot.saved) return;
  slot.original = dos::GetVector(number);
  slot.saved = true;
}

void SaveBreakFlagAndSwitchOff() {
  State().user_break_checking = dos::GetBreakChecking();
  dos::SetBreakChecking(false);
}

// The Ctrl-Break flag goes back last and is taken first: while checking is on, DOS acts on a
// pending Ctrl-C at the next call and may end the program there, and no vector call may come
// between the flag and the last vector.
void GiveBackSystemState() {
  GiveScreenBack();
  PutBackTimerAndKeyboardVectors();
  PutBackOtherVectors();
  GiveBackBreakFlag();
}

}  // namespace ending

void GiveBackVectorsAndBreakFlag() {
  PutBackTimerAndKeyboardVectors();
  PutBackOtherVectors();
  GiveBackBreakFlag();
}

void TakeVectorsAndBreakFlagAgain() {
  // The flag as the interpreter left it is the user's choice now; the end gives that back.
  ending::SaveBreakFlagAndSwitchOff();
  const ending::EndState& state = State();
  for (size_t i = 0; i < state.slot_count; ++i) {
    const VectorSlot& slot = state.slots[i];
    if (slot.ours) dos::SetVector(slot.number, *slot.ours);
  }
}

}  // namespace pell
