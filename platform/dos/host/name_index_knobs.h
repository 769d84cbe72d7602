// What tests of the name index turn; no program includes this. The index itself: name_index.h.
#pragma once

namespace dos::host {

// Drops every index and its watch (tests start from nothing).
void ForgetNameIndexes();
// With indexes off every question is answered by a scan, as without inotify (tests hold the two
// ways to one answer).
void SetNameIndexesEnabled(bool enabled);
// A directory is indexed once it has been asked about this often (kQuestionsBeforeIndex
// unless set); tests index from the first question on with 1.
void SetQuestionsBeforeIndex(unsigned questions);

}  // namespace dos::host
