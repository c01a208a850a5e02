// Under ThreadSanitizer: JACK's lock-free ring buffers and the RtMidi and
// RtAudio threads around them are not instrumented, so their hand-overs look
// like races. Our own code stays fully checked.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libjack.so\n"
           "race:librtmidi.so\n"
           "race:librtaudio.so\n"
           "mutex:librtaudio.so\n"
           "mutex:libjack.so\n";
}
