// The three standard descriptors held open for the life of the program. A descriptor that the
// program was started without would go to the first file it opens: its report and its notes
// would then land inside an output file. Each closed one is held by /dev/null, opened the way
// that makes the stream fail as a closed one does: standard input for writing only, standard
// output and standard error for reading only, so that a write to either is an error, not lost.
#ifndef FLOORPLAN_STANDARD_DESCRIPTORS_H_
#define FLOORPLAN_STANDARD_DESCRIPTORS_H_

namespace floorplan {

// Holds each of descriptors 0, 1 and 2 that is closed, as above. Call first in main, before
// anything is opened.
void hold_standard_descriptors();

// Whether descriptor 0 can be read: false when it is closed or was held for want of one.
bool standard_input_is_open();

}  // namespace floorplan

#endif  // FLOORPLAN_STANDARD_DESCRIPTORS_H_
