# fish completion for calcorra: its options, and workspace files (*.dat)
# and folders for its one argument.

complete -c calcorra -f
complete -c calcorra -s h -l help -d 'Show the usage text and exit'
complete -c calcorra -s V -l version -d 'Show the version and exit'
complete -c calcorra -l batch -d 'Run without a screen, the lines from standard input'
complete -c calcorra -l no-title -d 'Start without the title screen'
complete -c calcorra -l modern -d 'Start in modern mode'
complete -c calcorra -n 'not __fish_seen_argument -s h -l help -s V -l version' \
  -k -a '(__fish_complete_suffix .dat)'
