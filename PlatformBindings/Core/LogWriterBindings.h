#pragma once
// The internal call of the script runtime's console writer:
//
//   "NuvroEngine.NuvroLogWriter::WriteStringToNuvroLogImpl" (string): the text printed
//       as it is, with no line end added, through the console print (the print hook
//       first, then standard output, flushed, when there is none or it passes the text
//       on); a null text prints as empty
//
// Any thread that writes to the runtime's console may call it.

void RegisterLogWriterInternalCalls();
