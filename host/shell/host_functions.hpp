// The 25 host functions, bound in the page's table order, then lkCopyImage
// (the page cannot read a picture file's pixels, so the host copies it) and
// lkRecovery (path, text or null, mod), which keeps a dirty document's unsaved
// text in the recovery folder beside the backups with the stamp of the file
// it was edited from, or forgets it; lkLoad then answers that text as
// "recovered" and the stamp as "recoveredMod"; lkPdfInfo (path) and lkPdfText (path,
// page), a PDF's page sizes and one page's words for the pages the host
// draws (lkLoad of a PDF carries lkPdfInfo's answer as "pdf" when it can); and lkPicturePreview (path, width, height), a large picture's
// stage-sized stand-in. The dialogs, lkOpenExternal and lkReveal
// answer on an event of their own (shell/dialog_functions.hpp). As the
// program ends the host asks the page itself, not through a host function,
// for its unsaved text and state (window.lk.leaving, shell/leaving.hpp).
//
// Answered later, from a background thread (they read files, convert or walk
// folders): lkLoad, lkRender, lkList, lkSearch, lkPdfInfo, lkPdfText,
// lkPicturePreview; lkInstallUpdate unpacks on a
// thread of its own. Every other function runs at
// once on the window's thread: they are quick, or (lkSave, lkStateSet) their
// writes must happen in the order the page made them. Answers still reach
// the page in call order (Bridge). The start's own questions and the loads of
// the command line's documents usually reach the page with its document
// instead (shell/start_answers.hpp). The file addresses in the answers of
// lkLoad, lkSave, lkList and lkRender are document addresses, and what they
// name becomes readable through the document door (shell/doc_door.hpp).
//
// The page names no path the user did not give it (shell/opened_documents.hpp):
// lkLoad, lkMod, lkRecovery, lkCopyImage, lkOcr, lkPdfInfo, lkPdfText and
// lkPicturePreview take only a readable file, lkList and lkSearch an opened
// folder or one in its tree, lkSave only an opened document or a path the
// save dialog answered, lkOpenExternal and lkReveal only a readable file or
// folder (lkOpenExternal also the backups folder). A refused path answers
// "this file was not opened in Folioquill", "this folder was not opened in
// Folioquill" or "Folioquill writes only a document opened in it or a file
// chosen in its save dialog", before anything is read or written. lkStateSet
// keeps only paths the user opened (shell/state_grants.hpp).
#pragma once

#include "shell/app.hpp"
#include "shell/bridge.hpp"

namespace fq {

HostFunctions makeHostFunctions(App& app);

}  // namespace fq
