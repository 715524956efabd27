// Spectrum chart library.
